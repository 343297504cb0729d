#pragma once
// The application-wide model of user feedback: what the feedback form shows and edits, the description
// of the screen taken when it opens, the last error the user was shown, and the outbox that keeps and
// delivers the reports. It builds and stores the report when the user sends (the form thanks them, and
// closes and clears a moment later), delivers the outbox in the background (at start, every fifteen
// minutes, whenever the application becomes active and after each send), and gives the feedback
// button its one-time cue. It also shows the form: hanging from the feedback button of the window the
// feedback is about, or in a small floating panel of its own. One instance for the process; lives on
// the GUI thread.
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/feedback/feedback_studio.h"
#include "engine/feedback/feedback_app.h"
#include "engine/feedback/feedback_outbox.h"
#include "engine/feedback/feedback_report.h"

namespace rirazovar {

class StudioSession;

class FeedbackCenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showingPopover READ showingPopover WRITE setShowingPopover NOTIFY showingPopoverChanged)
    Q_PROPERTY(rirazovar::FeedbackTag tag READ tag WRITE setTag NOTIFY tagChanged)
    Q_PROPERTY(QString words READ words WRITE setWords NOTIFY wordsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool includePicture READ includePicture WRITE setIncludePicture NOTIFY includePictureChanged)
    Q_PROPERTY(bool showingDetails READ showingDetails WRITE setShowingDetails NOTIFY showingDetailsChanged)
    Q_PROPERTY(bool thanked READ thanked WRITE setThanked NOTIFY thankedChanged)
    Q_PROPERTY(QImage picture READ picture WRITE setPicture NOTIFY pictureChanged)
    Q_PROPERTY(rirazovar::FeedbackContext context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(QString screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(bool cueing READ cueing NOTIFY cueingChanged)
    Q_PROPERTY(std::optional<QString> sendError READ sendError NOTIFY sendErrorChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)

public:
    // The studio preference that says the cue has been shown, or the form opened: "1", for good.
    static constexpr const char* cueShownKey = "feedback.cueShown";
    // The setting that remembers the reply address of the last report sent.
    static constexpr const char* emailKey = "feedback.email";

    // The delivery schedule and the waits, on the GUI thread. Replaceable, so that tests move time by hand.
    struct Timing {
        using Call = std::function<void()>;
        // Calls `call` every `interval` from now on, for the life of `context`.
        std::function<void(std::chrono::milliseconds interval, QObject* context, Call call)> repeat;
        // Calls `call` once after `delay`, unless `context` has gone by then.
        std::function<void(std::chrono::milliseconds delay, QObject* context, Call call)> once;
        std::function<std::chrono::system_clock::time_point()> now;

        // Qt's timers and the system clock.
        [[nodiscard]] static Timing qt();
    };

    // Where reports are kept and sent.
    struct Delivery {
        std::filesystem::path folder;
        FeedbackOutbox::APIBase apiBase;
        WebTransport transport;      // none: the engine's, with the settings
        TransferSettings settings;   // the centre adds a cancel flag that ends a delivery as the application quits
        // The application: the folder "Feedback" among its data, and the shop service's base asked anew
        // at every delivery.
        [[nodiscard]] static Delivery application();
    };

    // The last error message the user was shown, and when it was recorded.
    struct LastError {
        QString text;
        std::chrono::system_clock::time_point at;
        friend bool operator==(const LastError&, const LastError&) = default;
    };

    // The outbox's delivery timer fires this often.
    static constexpr std::chrono::seconds deliveryInterval{900};
    // The thank-you stays this long before the form closes and clears.
    static constexpr std::chrono::milliseconds thanksShown{1800};
    // The cue waits this long after the button first shows, and lasts this long.
    static constexpr std::chrono::milliseconds cueDelay{4000};
    static constexpr std::chrono::milliseconds cueShown{2200};
    // The picture of the window goes with a report as a JPEG of at most this side and size.
    static constexpr std::int64_t pictureMaxSide = 1600;
    static constexpr std::size_t pictureMaxBytes = 560000;
    // The form's own panel, and how far its top hangs below the top of the window it is about.
    static constexpr QSize panelSize{400, 420};
    static constexpr int panelDrop = 80;

    explicit FeedbackCenter(Delivery delivery, Timing timing = Timing::qt(), QObject* parent = nullptr);
    ~FeedbackCenter() override;

    // The one centre of the application, made on first use with the application's delivery; it follows
    // the application model given to setStudio().
    [[nodiscard]] static FeedbackCenter& shared();

    // The application model the centre follows (the caller keeps it alive); set once, at start.
    void setStudio(FeedbackStudio* studio);
    [[nodiscard]] FeedbackStudio* studio() const { return studio_; }

    // --- Published: the form ---

    [[nodiscard]] bool showingPopover() const { return showingPopover_; }
    void setShowingPopover(bool showing);
    [[nodiscard]] FeedbackTag tag() const { return tag_; }
    void setTag(FeedbackTag tag);
    [[nodiscard]] const QString& words() const { return words_; }
    void setWords(const QString& words);
    [[nodiscard]] const QString& email() const { return email_; }
    void setEmail(const QString& email);
    [[nodiscard]] bool includePicture() const { return includePicture_; }
    void setIncludePicture(bool include);
    [[nodiscard]] bool showingDetails() const { return showingDetails_; }
    void setShowingDetails(bool showing);
    // A report was just sent: the form shows its thanks.
    [[nodiscard]] bool thanked() const { return thanked_; }
    void setThanked(bool thanked);
    // Why the last report could not be kept; the form shows it under its Send button. None after a
    // report was kept, and after reset().
    [[nodiscard]] const std::optional<QString>& sendError() const { return sendError_; }
    // The words say something, and the address (trimmed of spaces, not of line breaks) is empty or
    // reads as an address.
    [[nodiscard]] bool canSend() const;

    // --- Published: the screen, described when the form opens ---

    // The picture of the window, for the preview; a null image for none.
    [[nodiscard]] const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);
    [[nodiscard]] const FeedbackContext& context() const { return context_; }
    void setContext(const FeedbackContext& context);
    [[nodiscard]] const QString& screen() const { return screen_; }
    void setScreen(const QString& screen);
    // The feedback button shows its cue.
    [[nodiscard]] bool cueing() const { return cueing_; }

    // --- Not published ---

    // The picture as a JPEG within the report's limits, ready to send.
    [[nodiscard]] const std::optional<std::vector<std::uint8_t>>& pictureJPEG() const { return pictureJPEG_; }
    void setPictureJPEG(std::optional<std::vector<std::uint8_t>> jpeg) { pictureJPEG_ = std::move(jpeg); }
    // The project's own words, collected with the context, scrubbed from the last error.
    [[nodiscard]] const std::vector<std::string>& personal() const { return personal_; }
    void setPersonal(std::vector<std::string> words) { personal_ = std::move(words); }
    [[nodiscard]] const std::optional<LastError>& lastError() const { return lastError_; }
    // Records the message as the last error, now; it replaces the one before and is never cleared.
    void recordError(const QString& text);
    [[nodiscard]] FeedbackOutbox& outbox() const { return *outbox_; }
    // There is a service to deliver reports to. A build without one keeps them in the outbox, to be sent
    // once one is set up.
    [[nodiscard]] bool hasService() const;
    [[nodiscard]] bool started() const { return started_; }

    // --- Operations ---

    // Starts the background duties, once per process: the first delivery, the delivery timer, the
    // deliveries when the application becomes active, and following the application model's build
    // errors and open session. Later calls do nothing.
    void start();
    // Builds the report of the form, stores it and delivers the outbox; then remembers the address (or
    // forgets it, when there is none), thanks the user, and after a moment closes and clears the form
    // unless the thanks were cleared meanwhile. Nothing while the form cannot send or is thanking. A
    // report that cannot be stored is not lost behind a thank-you: the form stays as it is, every word
    // kept, and sendError says why.
    void send();
    // The report of the form as it stands now.
    [[nodiscard]] FeedbackReport makeReport() const;
    // Clears the form after a send: the tag, words, picture and its choice, the disclosure and the
    // thanks. The address, the description of the screen and the last error stay.
    void reset();
    // The cue of the feedback button: shown once, a moment after the button first shows, unless the
    // form was opened by then; never again once shown.
    void scheduleCue();
    // Follows the session's error notices and load errors as the last error, in place of the previous
    // session's; none follows nothing.
    void watchSession(StudioSession* session);
    // Delivers the outbox on a worker thread, without waiting for it.
    void deliver();

    // --- The screen, and where the form shows ---

    // Describes the screen the user is on, as it is now, without changing anything: the screen's name,
    // the facts of the context (stage, step and open panel, the poster's kinds and counts, the print
    // order, the last error scrubbed of the project's own words, Photos access, the window's size and
    // appearance), the project's own words, and the picture of the window with its JPEG. A load error of
    // the open project becomes the last error.
    void refreshContext();
    // Shows the form for the screen as it is now: starts the background duties, ends the cue for good,
    // clears the thanks, describes the screen and brings back the remembered address when none is
    // typed. The form hangs from the feedback button of the window the feedback is about; in the panel
    // when there is no such window, or it has a sheet, is minimised or shows no feedback button. What was
    // typed and chosen before stays.
    void open();
    // Hides the form, wherever it shows.
    void close();
    // Shows the form in a new floating panel (closing the one before): centred over the window with its
    // top a little below the window's top, or in the middle of the screen without one.
    void showPanel(QWidget* relativeTo);
    // The panel, as long as it is not closed through close() or replaced; it may be hidden by its own
    // close button.
    [[nodiscard]] QWidget* panel() const { return panel_; }

    // The window the feedback is about: the active window when it is a visible, framed, normal window
    // (not a dialog, sheet, tool window or pop-up), else the first such window in the order the windows
    // were made; none when no window qualifies.
    [[nodiscard]] static QWidget* hostWindow();

    // The application as a report names it: its version and build number as it was built, the system,
    // the machine and the language it speaks.
    [[nodiscard]] static FeedbackApp app();
    // The reply address of the last report sent; empty when there is none.
    [[nodiscard]] static QString rememberedEmail();

signals:
    void showingPopoverChanged();
    void tagChanged();
    void wordsChanged();
    void emailChanged();
    void includePictureChanged();
    void showingDetailsChanged();
    void thankedChanged();
    void pictureChanged();
    void contextChanged();
    void screenChanged();
    void cueingChanged();
    void sendErrorChanged();
    void canSendChanged();

private:
    template <typename Value>
    void publish(Value& member, Value value, void (FeedbackCenter::*changed)());
    void setCueing(bool cueing);
    void setSendError(std::optional<QString> error);
    // Follows the studio's build errors and open session (from now on, and as they are now).
    void followStudio();

    Timing timing_;
    // Set as the application quits, so that a delivery under way ends instead of holding the exit up.
    std::shared_ptr<std::atomic<bool>> quitting_;
    FeedbackOutbox::APIBase apiBase_;
    std::shared_ptr<FeedbackOutbox> outbox_;
    FeedbackStudio* studio_ = nullptr;

    bool showingPopover_ = false;
    FeedbackTag tag_ = FeedbackTag::bug;
    QString words_;
    QString email_;
    bool includePicture_ = false;
    bool showingDetails_ = false;
    bool thanked_ = false;
    QImage picture_;
    FeedbackContext context_;
    QString screen_;
    std::optional<std::vector<std::uint8_t>> pictureJPEG_;
    std::vector<std::string> personal_;
    std::optional<LastError> lastError_;
    std::optional<QString> sendError_;
    bool started_ = false;
    std::vector<QMetaObject::Connection> studioWatch_;
    std::vector<QMetaObject::Connection> sessionWatch_;
    bool cueing_ = false;
    bool cueScheduled_ = false;
    QPointer<QWidget> panel_;
};

}  // namespace rirazovar
