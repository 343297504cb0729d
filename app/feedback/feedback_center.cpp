#include "app/feedback/feedback_center.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThreadPool>
#include <QTimer>
#include <exception>

#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "app/base/failure_text.h"
#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/base/studio_prefs.h"
#include "app/feedback/build_facts.h"
#include "app/ordering/purchases.h"
#include "app/session/studio_session.h"
#include "engine/core/random_key.h"
#include "engine/core/text_trimming.h"

namespace rirazovar {

namespace {

// The address as the form checks and remembers it: trimmed of spaces and tabs, not of line breaks.
std::string trimmedAddress(const QString& email)
{
    return std::string(trimmedBy(email.toStdString(), isSpaceSeparatorOrTab));
}

}  // namespace

FeedbackCenter::Timing FeedbackCenter::Timing::qt()
{
    Timing timing;
    timing.repeat = [](std::chrono::milliseconds interval, QObject* context, Call call) {
        auto* timer = new QTimer(context);
        timer->setInterval(interval);
        QObject::connect(timer, &QTimer::timeout, context, std::move(call));
        timer->start();
    };
    timing.once = [](std::chrono::milliseconds delay, QObject* context, Call call) {
        QTimer::singleShot(delay, context, std::move(call));
    };
    timing.now = [] { return std::chrono::system_clock::now(); };
    return timing;
}

FeedbackCenter::Delivery FeedbackCenter::Delivery::application()
{
    return Delivery{appSupportFolder("Feedback"), [] { return Purchases::apiBase(); }, {}, {}};
}

FeedbackCenter::FeedbackCenter(Delivery delivery, Timing timing, QObject* parent)
    : QObject(parent), timing_(std::move(timing)), quitting_(std::make_shared<std::atomic<bool>>(false))
{
    if (!delivery.settings.cancelFlag)
        delivery.settings.cancelFlag = quitting_;
    apiBase_ = delivery.apiBase;
    outbox_ = std::make_shared<FeedbackOutbox>(std::move(delivery.folder), std::move(delivery.apiBase),
                                               std::move(delivery.transport), std::move(delivery.settings));
    // The global pool waits for its tasks as the application object goes: a delivery under way ends first.
    if (QCoreApplication::instance() != nullptr)
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [quitting = quitting_] { *quitting = true; });
    connect(this, &FeedbackCenter::wordsChanged, this, &FeedbackCenter::canSendChanged);
    connect(this, &FeedbackCenter::emailChanged, this, &FeedbackCenter::canSendChanged);
}

FeedbackCenter::~FeedbackCenter()
{
    *quitting_ = true;
}

bool FeedbackCenter::hasService() const { return apiBase_ && apiBase_().has_value(); }

FeedbackCenter& FeedbackCenter::shared()
{
    // Never destroyed: its deliveries, the form and the button may still ask for it as the application goes.
    static FeedbackCenter* const center = new FeedbackCenter(Delivery::application());
    return *center;
}

template <typename Value>
void FeedbackCenter::publish(Value& member, Value value, void (FeedbackCenter::*changed)())
{
    if (member == value)
        return;
    member = std::move(value);
    emit(this->*changed)();
}

void FeedbackCenter::setShowingPopover(bool showing) { publish(showingPopover_, showing, &FeedbackCenter::showingPopoverChanged); }
void FeedbackCenter::setTag(FeedbackTag tag) { publish(tag_, tag, &FeedbackCenter::tagChanged); }
void FeedbackCenter::setWords(const QString& words) { publish(words_, words, &FeedbackCenter::wordsChanged); }
void FeedbackCenter::setEmail(const QString& email) { publish(email_, email, &FeedbackCenter::emailChanged); }
void FeedbackCenter::setIncludePicture(bool include) { publish(includePicture_, include, &FeedbackCenter::includePictureChanged); }
void FeedbackCenter::setShowingDetails(bool showing) { publish(showingDetails_, showing, &FeedbackCenter::showingDetailsChanged); }
void FeedbackCenter::setThanked(bool thanked) { publish(thanked_, thanked, &FeedbackCenter::thankedChanged); }
void FeedbackCenter::setPicture(const QImage& picture) { publish(picture_, picture, &FeedbackCenter::pictureChanged); }
void FeedbackCenter::setContext(const FeedbackContext& context) { publish(context_, context, &FeedbackCenter::contextChanged); }
void FeedbackCenter::setScreen(const QString& screen) { publish(screen_, screen, &FeedbackCenter::screenChanged); }
void FeedbackCenter::setCueing(bool cueing) { publish(cueing_, cueing, &FeedbackCenter::cueingChanged); }
void FeedbackCenter::setSendError(std::optional<QString> error) { publish(sendError_, std::move(error), &FeedbackCenter::sendErrorChanged); }

bool FeedbackCenter::canSend() const
{
    const std::string address = trimmedAddress(email_);
    return FeedbackReport::canSend(words_.toStdString()) && (address.empty() || FeedbackReport::isEmail(address));
}

void FeedbackCenter::recordError(const QString& text)
{
    lastError_ = LastError{text, timing_.now()};
}

void FeedbackCenter::setStudio(FeedbackStudio* studio)
{
    studio_ = studio;
    if (started_)
        followStudio();
}

void FeedbackCenter::start()
{
    if (started_)
        return;
    started_ = true;
    deliver();
    timing_.repeat(deliveryInterval, this, [this] { deliver(); });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                deliver();
        });
    followStudio();
}

void FeedbackCenter::followStudio()
{
    for (const auto& connection : studioWatch_)
        disconnect(connection);
    studioWatch_.clear();
    if (studio_ == nullptr) {
        watchSession(nullptr);
        return;
    }
    const auto recordBuildError = [this] {
        if (const auto error = studio_->buildError())
            recordError(*error);
    };
    const auto followPhase = [this] { watchSession(studio_->session()); };
    studioWatch_.push_back(studio_->whenChanged(FeedbackStudio::Change::buildError, this, recordBuildError));
    studioWatch_.push_back(studio_->whenChanged(FeedbackStudio::Change::phase, this, followPhase));
    recordBuildError();
    followPhase();
}

void FeedbackCenter::watchSession(StudioSession* session)
{
    for (const auto& connection : sessionWatch_)
        disconnect(connection);
    sessionWatch_.clear();
    if (session == nullptr)
        return;
    const auto recordNotice = [this, session] {
        if (const auto& notice = session->notice(); notice && notice->isError)
            recordError(notice->text);
    };
    const auto recordLoadError = [this, session] {
        if (const auto& error = session->loadError())
            recordError(*error);
    };
    sessionWatch_.push_back(connect(session, &StudioSession::noticeChanged, this, recordNotice));
    sessionWatch_.push_back(connect(session, &StudioSession::loadErrorChanged, this, recordLoadError));
    recordNotice();
    recordLoadError();
}

void FeedbackCenter::deliver()
{
    // The outbox serialises its flushes: one that finds another running returns at once.
    QThreadPool::globalInstance()->start([outbox = outbox_] { (void)outbox->flush(); });
}

FeedbackApp FeedbackCenter::app()
{
    return FeedbackApp::current(appLanguageCode().toStdString(), buildVersion(), buildNumber());
}

FeedbackReport FeedbackCenter::makeReport() const
{
    const std::string address = email_.toStdString();
    return FeedbackReport(QString::fromStdString(randomUUID()).toLower().toStdString(), tag_, words_.toStdString(),
                          address, timing_.now(), app(), screen_.toStdString(), context_.values,
                          includePicture_ ? pictureJPEG_ : std::nullopt);
}

void FeedbackCenter::send()
{
    if (!canSend() || thanked_)
        return;
    try {
        outbox_->enqueue(makeReport());
    } catch (const std::exception& failure) {
        // Only the failure's description reaches the log, never the report.
        qWarning("Feedback: could not keep the report: %s", failure.what());
        setSendError(ui::localized("Your message could not be kept: %@",
                                   {failureText(std::current_exception(), ui::localized("Something went wrong."))}));
        return;
    }
    setSendError(std::nullopt);
    deliver();

    const std::string address = trimmedAddress(email_);
    const auto settings = appSettings();
    if (FeedbackReport::isEmail(address))
        settings->setValue(emailKey, QString::fromStdString(address));
    else
        settings->remove(emailKey);

    setThanked(true);
    timing_.once(thanksShown, this, [this] {
        // Opening the form again meanwhile cleared the thanks: what it shows now stays.
        if (!thanked_)
            return;
        close();
        reset();
    });
}

void FeedbackCenter::reset()
{
    setThanked(false);
    setTag(FeedbackTag::bug);
    setWords({});
    setIncludePicture(false);
    setShowingDetails(false);
    setPicture({});
    pictureJPEG_.reset();
    setSendError(std::nullopt);
}

void FeedbackCenter::scheduleCue()
{
    if (cueScheduled_ || studioPrefFlag(cueShownKey))
        return;
    cueScheduled_ = true;
    timing_.once(cueDelay, this, [this] {
        // Opening the form meanwhile (which marks the cue shown) or having it open skips the cue for good.
        if (studioPrefFlag(cueShownKey) || showingPopover_)
            return;
        setStudioPref(cueShownKey, QStringLiteral("1"));
        setCueing(true);
        timing_.once(cueShown, this, [this] { setCueing(false); });
    });
}

QString FeedbackCenter::rememberedEmail()
{
    return appSettings()->value(emailKey).toString();
}

}  // namespace rirazovar
