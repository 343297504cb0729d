#pragma once
// The print preparation panel at the top of the studio's content column while the open project has a
// print job: the job's state badge and counts, and, unless folded, its progress, the original in work
// with the retry countdown and the worker's heartbeat, the last error, the controls (pause, resume,
// retry now, download), the newest activity and a footnote. It reads the session's job record only;
// every action goes through the session.
//
// A job of an earlier version of the poster (the composition changed since, and the job does not move)
// is out of date: the panel says so, names the poster's paper as it is now, offers to prepare the print
// again and offers no download of the old print.
//
// A job that needs attention is always unfolded; otherwise the folded state the user chose last holds
// for every project ("studio.workerCollapsed", "1" or "0"), and without a choice a finished job is
// folded. The panel redraws when the session publishes; the block of the original in work also redraws
// every second, so that the countdown and the heartbeat's age move between records.
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/look/studio_palette.h"
#include "engine/core/json.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace rirazovar {

class ProjectImage;
class StudioFilledButton;
class StudioSession;
struct StudioViews;

class PrintPanel : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr int spacing = 10;
    static constexpr int horizontalPadding = 20;
    static constexpr int verticalPadding = 12;
    static constexpr int thumbnailSize = 44;
    static constexpr double thumbnailCornerRadius = 6;
    static constexpr int redrawMilliseconds = 1000;
    static constexpr int foldMilliseconds = 180;
    static constexpr std::size_t shownEvents = 40;

    // The fill of the state badge.
    enum class Fill { faint, alert, accent };
    struct Badge {
        QString label;
        Fill fill = Fill::faint;
        bool live = false;  // the green dot

        friend bool operator==(const Badge&, const Badge&) = default;
    };
    // Which of the job's buttons show, and whether they can be pressed.
    struct Controls {
        bool pause = false;
        bool pauseEnabled = false;
        bool resume = false;
        bool resumeEnabled = false;
        bool retry = false;

        friend bool operator==(const Controls&, const Controls&) = default;
    };
    // One row of the activity list.
    struct Event {
        double time = 0;  // seconds since 1970
        QString message;
    };

    // The alert red of the badge of a job that needs attention (the studio's red is the dark one).
    static constexpr AdaptiveColour alert = adaptiveColour(0xB3261E, 0xC62828);
    [[nodiscard]] static AdaptiveColour fillColour(Fill fill);

    explicit PrintPanel(StudioSession& session, QWidget* parent = nullptr);

    // --- Read from a job record; a missing key or one of another kind counts as missing ---

    // The record's "paper", else the layout's, else "A2".
    [[nodiscard]] static std::string paperID(const JSON& record, const JSON& layout);
    // "needs_attention", or a last error.
    [[nodiscard]] static bool needsAttention(const JSON& record);
    // Folded: never while the job needs attention; else as the stored choice says ("1" folds), and
    // without one only a finished job.
    [[nodiscard]] static bool collapsed(const JSON& record, const std::optional<QString>& preference);
    // The worker is alive and the job queued, preparing or rendering.
    [[nodiscard]] static bool live(const JSON& record);
    [[nodiscard]] static Badge badge(const JSON& record);
    // The buttons of the job's state; Resume waits while the session is busy.
    [[nodiscard]] static Controls controls(const JSON& record, bool sessionBusy);
    // "<paper's label> print preparation".
    [[nodiscard]] static QString title(const std::string& paper);
    // "3 / 10".
    [[nodiscard]] static QString counts(const JSON& record);
    // "3 / 10 photos ready locally".
    [[nodiscard]] static QString readyLine(const JSON& record);
    // "Uploads 1/2 · Photos library 2/8".
    [[nodiscard]] static QString sourcesLine(const JSON& record);
    // While waiting, the retry countdown and the next attempt; else the worker's message.
    [[nodiscard]] static std::optional<QString> statusLine(const JSON& record, std::chrono::system_clock::time_point now);
    // While the worker lives, its activity and the age of its last sign of life; else a word for a
    // paused or finished job.
    [[nodiscard]] static std::optional<QString> heartbeatLine(const JSON& record,
                                                              std::chrono::system_clock::time_point now);
    // The newest 40 events, newest first.
    [[nodiscard]] static std::vector<Event> activity(const JSON& record);
    // The time of day of an event, with seconds, in the user's locale and time zone.
    [[nodiscard]] static QString eventTime(double secondsSince1970);
    // "<slug>-<paper>-300ppi.png".
    [[nodiscard]] static QString downloadName(const QString& slug, const std::string& paper);

    // --- The panel ---

    // The moment the live block shows; the system clock by default.
    void setClock(Clock clock);
    [[nodiscard]] bool isCollapsed() const;
    // The folded state the panel holds: the stored choice when the panel was made, then the user's.
    [[nodiscard]] const std::optional<QString>& collapsedPreference() const { return collapsedPref_; }
    // The details toggle: stores the other state for every project and shows it.
    void toggleDetails();
    // Saves the finished print file where the user chooses.
    void downloadPrint();

    // The parts, for tests and pictures.
    [[nodiscard]] QLabel& titleLabel() const { return *title_; }
    [[nodiscard]] QLabel& countsLabel() const { return *counts_; }
    [[nodiscard]] QWidget& badgeView() const;
    [[nodiscard]] Badge shownBadge() const { return shownBadge_; }
    [[nodiscard]] QPushButton& headerDownload() const { return *headerDownload_; }
    [[nodiscard]] QPushButton& prepareAgainButton() const { return *prepareAgain_; }
    [[nodiscard]] QToolButton& detailsToggle() const { return *toggle_; }
    [[nodiscard]] QWidget& details() const { return *details_; }
    [[nodiscard]] QLabel& readyText() const { return *ready_; }
    [[nodiscard]] QLabel& sourcesText() const { return *sources_; }
    [[nodiscard]] QProgressBar& progress() const { return *progress_; }
    [[nodiscard]] ProjectImage& thumbnail() const { return *thumbnail_; }
    [[nodiscard]] QLabel& fileName() const { return *fileName_; }
    [[nodiscard]] QLabel& statusText() const { return *status_; }
    [[nodiscard]] QLabel& heartbeatText() const { return *heartbeat_; }
    [[nodiscard]] QWidget& errorRow() const { return *errorRow_; }
    [[nodiscard]] QLabel& errorText() const { return *error_; }
    [[nodiscard]] QPushButton& pauseButton() const { return *pause_; }
    [[nodiscard]] QPushButton& resumeButton() const { return *resume_; }
    [[nodiscard]] QPushButton& retryButton() const { return *retry_; }
    [[nodiscard]] StudioFilledButton& downloadButton() const { return *download_; }
    [[nodiscard]] QToolButton& activityToggle() const { return *activityToggle_; }
    [[nodiscard]] const std::vector<QLabel*>& activityRows() const { return activityRows_; }
    [[nodiscard]] QLabel& footnote() const { return *footnote_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class BadgeView;

    // Everything from the record as the session publishes it.
    void follow();
    // The block of the original in work, at the clock's moment.
    void followLive();
    void followActivity();
    void showCollapsed(bool animated);
    void setActivityOpen(bool open);
    [[nodiscard]] std::optional<std::filesystem::path> printFile() const;

    QPointer<StudioSession> session_;
    std::optional<QString> collapsedPref_;
    Clock clock_;
    QTimer redraw_;
    QVariantAnimation fold_;
    bool shownCollapsed_ = false;
    bool activityOpen_ = false;
    bool outOfDate_ = false;  // as the session said at the last follow()
    Badge shownBadge_;

    QLabel* title_;
    QLabel* counts_;
    BadgeView* badge_;
    QPushButton* headerDownload_;
    QPushButton* prepareAgain_;
    QToolButton* toggle_;
    QWidget* details_;
    QLabel* ready_;
    QLabel* sources_;
    QProgressBar* progress_;
    QWidget* liveBlock_;
    ProjectImage* thumbnail_;
    QLabel* fileName_;
    QLabel* status_;
    QLabel* heartbeat_;
    QWidget* errorRow_;
    QLabel* error_;
    QPushButton* pause_;
    QPushButton* resume_;
    QPushButton* retry_;
    StudioFilledButton* download_;
    QToolButton* activityToggle_;
    QWidget* activityList_;
    std::vector<QLabel*> activityRows_;
    QLabel* footnote_;
};

// Fills the studio window's print preparation slot with this panel.
void registerPrintPanel(StudioViews& views);

}  // namespace rirazovar
