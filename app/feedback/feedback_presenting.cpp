// Where the feedback centre shows its form: hanging from the feedback button of the window the feedback
// is about, or in a floating panel of its own.
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/studio_prefs.h"
#include "app/feedback/feedback_button.h"
#include "app/feedback/feedback_center.h"
#include "app/feedback/feedback_form.h"
#include "app/feedback/feedback_screen.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

namespace {

// Whether the form can hang from a feedback button of the window: one is on screen there.
bool showsFeedbackButton(const QWidget& window)
{
    const auto buttons = window.findChildren<FeedbackButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [](const FeedbackButton* button) { return button->isVisible(); });
}

// The form in a small window that floats over the others. It has no parent, so that a sheet over the
// window the feedback is about does not block it; its close button only hides it.
QWidget* makePanel(FeedbackCenter& center)
{
    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    panel->setObjectName(QStringLiteral("feedbackPanel"));
    panel->setAttribute(Qt::WA_QuitOnClose, false);
    panel->setFixedSize(FeedbackCenter::panelSize);
    tintWithInk(*panel, StudioPalette::card);
    // The form fills the panel; its sections scroll where they need more height than the panel has.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FeedbackForm(center, [&center] { center.close(); }, panel));
    return panel;
}

}  // namespace

void FeedbackCenter::open()
{
    start();
    setCueing(false);
    setStudioPref(cueShownKey, QStringLiteral("1"));
    setThanked(false);
    refreshContext();
    if (email_.isEmpty())
        setEmail(rememberedEmail());
    QWidget* host = hostWindow();
    if (host != nullptr && !hasSheet(*host) && !host->isMinimized() && showsFeedbackButton(*host))
        setShowingPopover(true);
    else
        showPanel(host);
}

void FeedbackCenter::close()
{
    setShowingPopover(false);
    if (QWidget* panel = panel_.data()) {
        panel_.clear();
        panel->close();
        panel->deleteLater();
    }
}

void FeedbackCenter::showPanel(QWidget* relativeTo)
{
    if (QWidget* previous = panel_.data()) {
        previous->close();
        previous->deleteLater();
    }
    QWidget* panel = makePanel(*this);
    panel_ = panel;
    panel->show();
    // Placed once shown, when its frame is known: centred over the window, its top a little below the
    // window's; without a window in the middle of the screen. The window system may place it otherwise.
    const QRect frame = panel->frameGeometry();
    if (relativeTo != nullptr) {
        const QRect over = relativeTo->frameGeometry();
        panel->move(over.x() + (over.width() - frame.width()) / 2, over.y() + panelDrop);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        panel->move(room.x() + (room.width() - frame.width()) / 2, room.y() + (room.height() - frame.height()) / 2);
    }
    panel->raise();
    panel->activateWindow();
}

}  // namespace rirazovar
