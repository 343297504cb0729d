#include "app/feedback/feedback_screen.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPixmap>
#include <QWindow>
#include <chrono>
#include <cmath>

#include "app/base/qt_image.h"
#include "app/feedback/feedback_center.h"
#include "app/look/appearance.h"
#include "app/maker/maker_model.h"
#include "app/session/studio_session.h"
#include "engine/feedback/feedback_screenshot.h"

namespace rirazovar {

namespace {

using Key = FeedbackContext::Key;

// Where the user is, as the context names it.
struct Place {
    std::string stage;
    std::string step;
};

Place journeyPlace(JourneyStep step, bool completed)
{
    switch (step) {
    case JourneyStep::photos: return {"make", "photos-access"};
    case JourneyStep::person: return {"make", "photos"};
    case JourneyStep::occasion: return {"make", "occasion"};
    case JourneyStep::mosaic: return {"fine-tune", "fine-tune"};
    case JourneyStep::choose: return {"choose", "choose"};
    case JourneyStep::order: return {"order", completed ? "done" : "order"};
    }
    return {"make", "photos-access"};
}

std::string accessName(PhotosAccess::State state)
{
    switch (state) {
    case PhotosAccess::State::checking: return "checking";
    case PhotosAccess::State::needsPermission: return "not-asked";
    case PhotosAccess::State::photosDenied: return "denied";
    case PhotosAccess::State::granted: return "granted";
    case PhotosAccess::State::denied: return "library-closed";
    case PhotosAccess::State::libraryMissing: return "no-library";
    }
    return "checking";
}

// A window the feedback may be about: shown, framed, and a normal window (not a dialog, sheet, tool
// window or pop-up, which the type tells apart).
bool qualifies(const QWindow& window)
{
    return window.isVisible() && window.type() == Qt::Window && !window.flags().testFlag(Qt::FramelessWindowHint);
}

// The top-level widget a window of the application draws.
QWidget* widgetOf(const QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// The step and the facts of the first run while no project is open; its personal words join `personal`.
std::string describeFirstRun(const FeedbackStudio& studio, FeedbackContext& context, std::vector<std::string>& personal)
{
    const FeedbackStudio::FirstRunStep first = studio.firstRunStep();
    switch (first.kind) {
    case FeedbackStudio::FirstRunStep::Kind::occasion: {
        if (first.subject) {
            personal.push_back(first.subject->name);
            context.set(Key::subject, FeedbackContext::kind(first.subject->subject));
            context.setNumber(Key::photos, first.subject->photos);
        }
        const MakerModel* maker = studio.maker();
        if (maker == nullptr)
            return "photos";
        // The wizard's kinds and styles are facts; what the user typed is personal.
        const MakerChoices& choices = maker->choices();
        context.set(Key::occasion, choices.kind.rawValue());
        context.set(Key::size, choices.paper);
        context.set(Key::background, choices.ownColour ? std::string("own") : choices.ground);
        context.set(Key::mosaic, choices.mosaicStyle);
        context.set(Key::lettering, choices.textStyle);
        context.set(Key::caption_lettering, choices.captionStyle);
        personal.insert(personal.end(), {choices.name, choices.caption.value_or(std::string()), choices.footer,
                                         choices.occasion});
        return std::string(maker->step().caseName());
    }
    case FeedbackStudio::FirstRunStep::Kind::building:
        personal.push_back(first.buildingName.toStdString());
        return "making";
    case FeedbackStudio::FirstRunStep::Kind::access: return "photos-access";
    case FeedbackStudio::FirstRunStep::Kind::people: return "photos";
    }
    return "photos";
}

// The sheet of the session on screen, in the order the session's sheets take precedence.
std::optional<std::string> sessionPanel(const StudioSession& session)
{
    std::optional<std::string> panel;
    if (session.editingWording())
        panel = "wording";
    else if (session.iCloudImport())
        panel = "icloud-import";
    else if (session.reviewingID())
        panel = "photo-review";
    if (session.designChoice())
        panel = "design-ideas";
    return panel;
}

// The newest order's state: its "order_status", else its "status", when it is a text.
std::optional<std::string> printStatus(const StudioSession& session)
{
    const JSON::Array orders = session.printOrders();
    if (orders.empty())
        return std::nullopt;
    for (const std::string_view key : {"order_status", "status"})
        if (const JSON* member = orders.front().find(key); member != nullptr && member->asString())
            return member->asString();
    return std::nullopt;
}

}  // namespace

QImage windowPicture(QWidget& window)
{
    // The widgets draw themselves in the appearance in use, as on screen.
    const QPixmap picture = window.grab();
    return picture.isNull() ? QImage() : picture.toImage();
}

bool hasSheet(const QWidget& window)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible() && dialog->windowModality() == Qt::WindowModal &&
            dialog->parentWidget() != nullptr && dialog->parentWidget()->window() == &window)
            return true;
    }
    return false;
}

QWidget* contentWidget(QWidget& window)
{
    if (auto* main = qobject_cast<QMainWindow*>(&window))
        return main->centralWidget();
    return &window;
}

std::string windowFact(QSizeF size)
{
    const auto whole = [](double points) { return std::to_string(static_cast<std::int64_t>(std::trunc(points))); };
    return whole(size.width()) + "x" + whole(size.height());
}

QWidget* FeedbackCenter::hostWindow()
{
    if (QWidget* active = QApplication::activeWindow()) {
        if (const QWindow* handle = active->windowHandle(); handle != nullptr && qualifies(*handle))
            return active;
    }
    // Qt keeps its windows in the order they were made.
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (qualifies(*window))
            if (QWidget* widget = widgetOf(window))
                return widget;
    return nullptr;
}

void FeedbackCenter::refreshContext()
{
    FeedbackContext context;
    std::vector<std::string> personal;
    QString screen;

    StudioSession* session = studio_ != nullptr ? studio_->session() : nullptr;
    if (studio_ != nullptr && session == nullptr) {
        const std::string step = describeFirstRun(*studio_, context, personal);
        context.set(Key::stage, "make");
        context.set(Key::step, step);
        screen = QStringLiteral("maker/") + QString::fromStdString(step);
    } else if (session != nullptr) {
        const Place place = journeyPlace(session->step(), session->completion().has_value());
        context.set(Key::stage, place.stage);
        context.set(Key::step, place.step);
        screen = QStringLiteral("studio/") + QString::fromStdString(place.step);
        context.set(Key::panel, sessionPanel(*session));
        context.addProject(session->layout(), session->settings(), session->manifest());
        context.set(Key::print_status, printStatus(*session));
        const auto words = FeedbackContext::personalWords(session->settings(), session->manifest());
        personal.insert(personal.end(), words.begin(), words.end());
        if (const auto& error = session->loadError())
            recordError(*error);
    }
    if (studio_ != nullptr) {
        // The application's sheets cover the session's: the last of them on screen names the panel.
        for (const auto& [shown, name] : {std::pair{studio_->showingPricing(), "pricing"},
                                          {studio_->showingHelp(), "help"},
                                          {studio_->reportingProblem(), "report-problem"}})
            if (shown)
                context.set(Key::panel, std::string(name));
        context.set(Key::photos_access, accessName(studio_->photosAccess()));
    }
    if (lastError_) {
        const auto age = std::chrono::duration_cast<std::chrono::seconds>(timing_.now() - lastError_->at);
        context.setLastError(lastError_->text.toStdString(), age.count(), personal);
    }

    QWidget* host = hostWindow();
    if (host != nullptr)
        if (const QWidget* content = contentWidget(*host))
            context.set(Key::window, windowFact(content->size()));
    context.set(Key::appearance, Appearance::shared().isDark() ? "dark" : "light");

    setContext(context);
    setScreen(screen);
    personal_ = std::move(personal);

    QImage picture = host != nullptr ? windowPicture(*host) : QImage();
    if (picture.isNull()) {
        setPicture({});
        pictureJPEG_.reset();
        return;
    }
    pictureJPEG_ = FeedbackScreenshot::jpeg(pillowImage(picture), pictureMaxSide, pictureMaxBytes);
    setPicture(picture);
}

}  // namespace rirazovar
