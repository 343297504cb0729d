#include "app/ordering/print_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/reduced_motion.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/system_images.h"
#include "app/ordering/order_text.h"
#include "app/session/studio_session.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/photo_file.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/studio_views.h"
#include "engine/core/json_members.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

const QString collapsedKey = QStringLiteral("studio.workerCollapsed");

constexpr int headerSpacing = 10;
constexpr int badgeGap = 5;
constexpr int panelBadgeHorizontalPadding = 8;
constexpr int panelBadgeVerticalPadding = 3;
constexpr int liveDot = 7;
constexpr int liveColumnSpacing = 2;
constexpr int activitySpacing = 3;
constexpr int activityTopPadding = 4;
constexpr int toggleIcon = 12;

// One state of the job: its badge, its fill, and the buttons it offers.
struct StateRow {
    QString label;
    PrintPanel::Fill fill;
    bool pause;
    bool resume;
    bool retry;
};

// The eight states, built once, in the language the interface speaks (made again only should that
// change, as it does between tests).
const std::map<std::string, StateRow, std::less<>>& states()
{
    using Fill = PrintPanel::Fill;
    static QString language;
    static std::map<std::string, StateRow, std::less<>> table;
    if (table.empty() || language != appLanguageCode()) {
        language = appLanguageCode();
        table = {
            {"queued", {ui::localized("Starting"), Fill::faint, true, false, false}},
            {"preparing", {ui::localized("Worker running"), Fill::faint, true, false, false}},
            {"waiting", {ui::localized("Auto-retry scheduled"), Fill::faint, true, false, true}},
            {"rendering", {ui::localized("Rendering print"), Fill::faint, true, false, false}},
            {"pausing", {ui::localized("Pausing"), Fill::faint, true, false, false}},
            {"paused", {ui::localized("Paused"), Fill::faint, false, true, false}},
            {"needs_attention", {ui::localized("Needs attention"), Fill::alert, false, true, false}},
            {"complete", {ui::localized("Print ready"), Fill::accent, false, false, false}},
        };
    }
    return table;
}

std::string statusOf(const JSON& record) { return stringMember(record, "status").value_or(""); }

std::int64_t whole(const JSON& record, std::string_view key) { return integerMember(record, key).value_or(0); }

std::optional<double> number(const JSON& record, std::string_view key)
{
    const JSON* member = record.find(key);
    return member != nullptr && member->kind() == JSON::Kind::number ? member->asDouble() : std::nullopt;
}

double secondsSince1970(std::chrono::system_clock::time_point now)
{
    return std::chrono::duration<double>(now.time_since_epoch()).count();
}

// Seconds cut to a whole number towards zero, and none below 0.
QString wholeSeconds(double seconds) { return QString::number(std::max<std::int64_t>(0, static_cast<std::int64_t>(std::trunc(seconds)))); }

QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

}  // namespace

// The state's capsule: the live dot and the label on the state's fill.
class PrintPanel::BadgeView : public QWidget {
public:
    explicit BadgeView(QWidget* parent) : QWidget(parent)
    {
        setFont(weighted(PlatformText::caption(), QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        repaintOnAppearance(this);
    }

    void setBadge(const Badge& badge)
    {
        badge_ = badge;
        setAccessibleName(badge.label);
        updateGeometry();
        update();
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        const int dot = badge_.live ? liveDot + badgeGap : 0;
        return {2 * panelBadgeHorizontalPadding + dot + metrics.horizontalAdvance(badge_.label),
                2 * panelBadgeVerticalPadding + metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(fillColour(badge_.fill).resolved());
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
        double x = panelBadgeHorizontalPadding;
        if (badge_.live) {
            painter.setBrush(StudioPalette::green.resolved());
            painter.drawEllipse(QRectF(x, (height() - liveDot) / 2.0, liveDot, liveDot));
            x += liveDot + badgeGap;
        }
        painter.setPen(StudioPalette::ink.resolved());
        painter.setFont(font());
        painter.drawText(QRectF(x, 0, width() - x - panelBadgeHorizontalPadding, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, badge_.label);
    }

private:
    Badge badge_;
};

// --- Read from a record ---

AdaptiveColour PrintPanel::fillColour(Fill fill)
{
    switch (fill) {
    case Fill::alert:
        return alert.withOpacity(0.15);
    case Fill::accent:
        return StudioPalette::coralWash;
    case Fill::faint:
        break;
    }
    return StudioPalette::faintFill;
}

std::string PrintPanel::paperID(const JSON& record, const JSON& layout)
{
    if (auto paper = stringMember(record, "paper"))
        return *paper;
    return stringMember(layout, "paper").value_or("A2");
}

bool PrintPanel::needsAttention(const JSON& record)
{
    return statusOf(record) == "needs_attention" || stringMember(record, "last_error").has_value();
}

bool PrintPanel::collapsed(const JSON& record, const std::optional<QString>& preference)
{
    if (needsAttention(record))
        return false;
    if (preference)
        return *preference == QLatin1String("1");
    return statusOf(record) == "complete";
}

bool PrintPanel::live(const JSON& record)
{
    const JSON* alive = record.find("worker_alive");
    const std::string status = statusOf(record);
    return alive != nullptr && *alive == JSON(true) &&
           (status == "queued" || status == "preparing" || status == "rendering");
}

PrintPanel::Badge PrintPanel::badge(const JSON& record)
{
    const std::string status = statusOf(record);
    const auto& table = states();
    const auto row = table.find(status);
    if (row == table.end())
        return {qtext(status), Fill::faint, live(record)};
    return {row->second.label, row->second.fill, live(record)};
}

PrintPanel::Controls PrintPanel::controls(const JSON& record, bool sessionBusy)
{
    const std::string status = statusOf(record);
    const auto& table = states();
    const auto row = table.find(status);
    if (row == table.end())
        return {};
    return {row->second.pause, row->second.pause && status != "pausing", row->second.resume,
            row->second.resume && !sessionBusy, row->second.retry};
}

QString PrintPanel::title(const std::string& paper)
{
    // For translators: the print preparation panel's title; %@ is the paper's size ("50 × 70 cm").
    return ui::localized("%@ print preparation", {qtext(Engine::paperLabel(paper))});
}

QString PrintPanel::counts(const JSON& record)
{
    return QString::number(whole(record, "completed")) + QStringLiteral(" / ") + QString::number(whole(record, "total"));
}

QString PrintPanel::readyLine(const JSON& record)
{
    const std::int64_t total = whole(record, "total");
    return ui::localizedCount("%lld / %lld photos ready locally", static_cast<double>(total),
                              {QString::number(whole(record, "completed")), QString::number(total)});
}

QString PrintPanel::sourcesLine(const JSON& record)
{
    const std::int64_t completed = whole(record, "completed");
    const std::int64_t uploads = whole(record, "uploads_completed");
    // For translators: where the originals come from, saved so far of all: uploaded files, and the
    // Photos library the project's photos come from.
    return ui::localized("Uploads %lld/%lld · Photos library %lld/%lld",
                         {QString::number(uploads), QString::number(whole(record, "upload_count")),
                          QString::number(completed - uploads), QString::number(whole(record, "apple_photos_count"))});
}

std::optional<QString> PrintPanel::statusLine(const JSON& record, std::chrono::system_clock::time_point now)
{
    if (statusOf(record) == "waiting") {
        const double retryAt = number(record, "next_retry_at").value_or(0);
        const JSON* current = record.find("current");
        const std::int64_t attempts = current != nullptr ? integerMember(*current, "attempt").value_or(1) : 1;
        return ui::localized("The Photos library is unavailable. Retrying automatically in %llds — attempt %lld.",
                             {wholeSeconds(retryAt - secondsSince1970(now)), QString::number(attempts + 1)});
    }
    // The worker's own words, as it wrote them.
    const auto message = stringMember(record, "message");
    if (!message || message->empty())
        return std::nullopt;
    return qtext(*message);
}

std::optional<QString> PrintPanel::heartbeatLine(const JSON& record, std::chrono::system_clock::time_point now)
{
    const JSON* alive = record.find("worker_alive");
    const std::string status = statusOf(record);
    if (alive != nullptr && *alive == JSON(true)) {
        if (status == "rendering")
            return ui::localized("Worker active · rendering the full-resolution file");
        const double seconds = secondsSince1970(now);
        return ui::localized("Worker active · last update %llds ago",
                             {wholeSeconds(seconds - number(record, "heartbeat_at").value_or(seconds))});
    }
    if (status == "paused")
        return ui::localized("Progress saved. Resume continues from local files.");
    if (status == "complete")
        return ui::localized("Print and originals saved on this computer.");
    return std::nullopt;
}

std::vector<PrintPanel::Event> PrintPanel::activity(const JSON& record)
{
    const auto events = arrayMember(record, "events");
    const std::size_t first = events.size() > shownEvents ? events.size() - shownEvents : 0;
    std::vector<Event> newestFirst;
    for (std::size_t index = events.size(); index > first; --index) {
        const JSON& event = events[index - 1];
        newestFirst.push_back({number(event, "time").value_or(0), qtext(stringMember(event, "message").value_or(""))});
    }
    return newestFirst;
}

QString PrintPanel::eventTime(double secondsSince1970)
{
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, icu::Locale::getDefault()));
    if (format == nullptr)
        return {};
    icu::UnicodeString text;
    format->format(secondsSince1970 * 1000.0, text);
    return qtextOfIcu(text);
}

QString PrintPanel::downloadName(const QString& slug, const std::string& paper)
{
    return slug + u'-' + qtext(paper) + QStringLiteral("-300ppi.png");
}

// --- The panel ---

PrintPanel::PrintPanel(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(&session), collapsedPref_(studioPref(collapsedKey)),
      clock_([] { return std::chrono::system_clock::now(); }), title_(nullptr), counts_(nullptr),
      badge_(new BadgeView(this)), headerDownload_(new QPushButton(ui::localized("Download"), this)),
      prepareAgain_(new QPushButton(ui::localized("Prepare again"), this)), toggle_(new QToolButton(this)),
      details_(new QWidget(this)), ready_(nullptr), sources_(nullptr),
      progress_(new QProgressBar(details_)), liveBlock_(new QWidget(details_)),
      thumbnail_(new ProjectImage(std::nullopt, ProjectImage::ContentMode::fill, liveBlock_)), fileName_(nullptr),
      status_(nullptr), heartbeat_(nullptr), errorRow_(new QWidget(details_)), error_(nullptr),
      pause_(new QPushButton(ui::localized("Pause"), details_)),
      resume_(new QPushButton(ui::localized("Resume"), details_)),
      retry_(new QPushButton(ui::localized("Retry now"), details_)),
      download_(new StudioFilledButton(ui::localized("Download print"), details_)),
      activityToggle_(new QToolButton(details_)), activityList_(new QWidget(details_)), footnote_(nullptr)
{
    setObjectName(QStringLiteral("printPreparation"));
    setAutoFillBackground(false);
    repaintOnAppearance(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    column->setSpacing(spacing);

    // 1. The header: what is printed, how far, the state, the download (or, for a print of an earlier
    // poster, preparing it again) and the details toggle.
    auto* header = new QHBoxLayout;
    header->setSpacing(headerSpacing);
    title_ = orderText(QString(), weighted(PlatformText::body(), QFont::DemiBold), std::nullopt, this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setWordWrap(false);
    header->addWidget(title_, 0, Qt::AlignVCenter);
    counts_ = orderText(QString(), PlatformText::callout(), StudioPalette::secondaryInk, this);
    counts_->setObjectName(QStringLiteral("counts"));
    counts_->setWordWrap(false);
    header->addWidget(counts_, 0, Qt::AlignVCenter);
    badge_->setObjectName(QStringLiteral("badge"));
    header->addWidget(badge_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    headerDownload_->setObjectName(QStringLiteral("headerDownload"));
    header->addWidget(headerDownload_, 0, Qt::AlignVCenter);
    prepareAgain_->setObjectName(QStringLiteral("prepareAgain"));
    header->addWidget(prepareAgain_, 0, Qt::AlignVCenter);
    toggle_->setObjectName(QStringLiteral("detailsToggle"));
    toggle_->setAutoRaise(true);
    toggle_->setIconSize(QSize(toggleIcon, toggleIcon));
    toggle_->setAccessibleName(ui::localized("Print details"));
    header->addWidget(toggle_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // 2. The details.
    details_->setObjectName(QStringLiteral("details"));
    auto* inside = new QVBoxLayout(details_);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->setSpacing(spacing);

    auto* countsLine = new QHBoxLayout;
    countsLine->setSpacing(headerSpacing);
    ready_ = orderText(QString(), weighted(PlatformText::body(), QFont::Medium), std::nullopt, details_);
    ready_->setObjectName(QStringLiteral("ready"));
    ready_->setWordWrap(false);
    countsLine->addWidget(ready_, 0, Qt::AlignBaseline);
    sources_ = orderText(QString(), PlatformText::callout(), StudioPalette::secondaryInk, details_);
    sources_->setObjectName(QStringLiteral("sources"));
    countsLine->addWidget(sources_, 1, Qt::AlignBaseline);
    inside->addLayout(countsLine);

    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    // The bar in the studio's ink, in the appearance in use.
    const auto tint = [this] {
        QPalette tinted = progress_->palette();
        tinted.setColor(QPalette::Highlight, StudioPalette::headlineInk.resolved());
        progress_->setPalette(tinted);
    };
    tint();
    connect(&Appearance::shared(), &Appearance::changed, progress_, tint);
    inside->addWidget(progress_);

    liveBlock_->setObjectName(QStringLiteral("live"));
    auto* live = new QHBoxLayout(liveBlock_);
    live->setContentsMargins(0, 0, 0, 0);
    live->setSpacing(spacing);
    thumbnail_->setObjectName(QStringLiteral("thumbnail"));
    thumbnail_->setFixedSize(thumbnailSize, thumbnailSize);
    thumbnail_->setCornerRadius(thumbnailCornerRadius);
    live->addWidget(thumbnail_, 0, Qt::AlignTop);
    auto* liveTexts = new QVBoxLayout;
    liveTexts->setSpacing(liveColumnSpacing);
    fileName_ = orderText(QString(), weighted(PlatformText::body(), QFont::Medium), std::nullopt, liveBlock_);
    fileName_->setObjectName(QStringLiteral("fileName"));
    fileName_->setWordWrap(false);
    liveTexts->addWidget(fileName_);
    status_ = orderText(QString(), PlatformText::callout(), std::nullopt, liveBlock_);
    status_->setObjectName(QStringLiteral("status"));
    liveTexts->addWidget(status_);
    heartbeat_ = orderText(QString(), PlatformText::caption(), StudioPalette::secondaryInk, liveBlock_);
    heartbeat_->setObjectName(QStringLiteral("heartbeat"));
    liveTexts->addWidget(heartbeat_);
    liveTexts->addStretch(1);
    live->addLayout(liveTexts, 1);
    inside->addWidget(liveBlock_);

    errorRow_->setObjectName(QStringLiteral("error"));
    auto* errorLine = new QHBoxLayout(errorRow_);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorLine->setSpacing(6);
    auto* errorIcon = new QLabel(errorRow_);
    const int iconSize = QFontMetrics(PlatformText::callout()).height();
    errorIcon->setPixmap(SystemImage::icon("exclamationmark.triangle.fill", StudioPalette::red).pixmap(iconSize, iconSize));
    errorLine->addWidget(errorIcon, 0, Qt::AlignTop);
    // The job's error as it was stored.
    error_ = orderText(QString(), PlatformText::callout(), StudioPalette::red, errorRow_);
    error_->setObjectName(QStringLiteral("errorText"));
    errorLine->addWidget(error_, 1);
    inside->addWidget(errorRow_);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    pause_->setObjectName(QStringLiteral("pause"));
    resume_->setObjectName(QStringLiteral("resume"));
    retry_->setObjectName(QStringLiteral("retry"));
    download_->setObjectName(QStringLiteral("downloadPrint"));
    download_->setAutoDefault(false);
    for (QPushButton* button : {pause_, resume_, retry_, static_cast<QPushButton*>(download_)})
        controls->addWidget(button, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    inside->addLayout(controls);

    activityToggle_->setObjectName(QStringLiteral("activityToggle"));
    activityToggle_->setText(ui::localized("Worker activity"));
    activityToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    activityToggle_->setAutoRaise(true);
    activityToggle_->setFont(PlatformText::callout());
    activityToggle_->setIconSize(QSize(10, 10));
    inside->addWidget(activityToggle_, 0, Qt::AlignLeft);
    activityList_->setObjectName(QStringLiteral("activity"));
    auto* list = new QVBoxLayout(activityList_);
    list->setContentsMargins(0, activityTopPadding, 0, 0);
    list->setSpacing(activitySpacing);
    inside->addWidget(activityList_);

    footnote_ = orderText(ui::localized("Full-resolution files stay saved on this computer. Rirazovar keeps the "
                                        "computer awake while it prepares the print; after a restart, unfinished "
                                        "work resumes automatically. Pause the worker to edit the mosaic."),
                          PlatformText::caption(), StudioPalette::secondaryInk, details_);
    footnote_->setObjectName(QStringLiteral("footnote"));
    inside->addWidget(footnote_);
    column->addWidget(details_);

    const auto command = [this](const char* name) {
        return [this, name] {
            if (session_)
                session_->controlPrintWorker(name);
        };
    };
    connect(pause_, &QAbstractButton::clicked, this, command("pause"));
    connect(resume_, &QAbstractButton::clicked, this, command("resume"));
    connect(retry_, &QAbstractButton::clicked, this, command("retry"));
    connect(headerDownload_, &QAbstractButton::clicked, this, &PrintPanel::downloadPrint);
    connect(prepareAgain_, &QAbstractButton::clicked, this, [this] {
        if (session_)
            session_->prepareFullResolutionPrint();
    });
    connect(download_, &QAbstractButton::clicked, this, &PrintPanel::downloadPrint);
    connect(toggle_, &QAbstractButton::clicked, this, &PrintPanel::toggleDetails);
    connect(activityToggle_, &QAbstractButton::clicked, this, [this] { setActivityOpen(!activityOpen_); });

    fold_.setDuration(foldMilliseconds);
    fold_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&fold_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& height) { details_->setMaximumHeight(height.toInt()); });
    connect(&fold_, &QAbstractAnimation::finished, this, [this] {
        details_->setMaximumHeight(QWIDGETSIZE_MAX);
        details_->setVisible(!shownCollapsed_);
    });

    redraw_.setInterval(redrawMilliseconds);
    connect(&redraw_, &QTimer::timeout, this, &PrintPanel::followLive);
    connect(&session, &StudioSession::printJobChanged, this, &PrintPanel::follow);
    connect(&session, &StudioSession::layoutChanged, this, &PrintPanel::follow);
    connect(&session, &StudioSession::jobChanged, this, &PrintPanel::follow);
    setActivityOpen(false);
    follow();
    shownCollapsed_ = isCollapsed();
    details_->setVisible(!shownCollapsed_);
}

QWidget& PrintPanel::badgeView() const { return *badge_; }

void PrintPanel::setClock(Clock clock)
{
    clock_ = std::move(clock);
    followLive();
}

bool PrintPanel::isCollapsed() const
{
    const auto& record = session_ ? session_->printJob() : std::nullopt;
    return record && collapsed(*record, collapsedPref_);
}

std::optional<std::filesystem::path> PrintPanel::printFile() const
{
    // The print of an earlier version of the poster is not offered as the poster's print.
    if (!session_ || !session_->printJob() || session_->printJobOutOfDate())
        return std::nullopt;
    return session_->localURL(memberOrNull(*session_->printJob(), "result_url"));
}

void PrintPanel::toggleDetails()
{
    if (!session_ || !session_->printJob() || needsAttention(*session_->printJob()))
        return;
    const QString value = isCollapsed() ? QStringLiteral("0") : QStringLiteral("1");
    setStudioPref(collapsedKey, value);
    collapsedPref_ = value;
    follow();
}

void PrintPanel::downloadPrint()
{
    const auto file = printFile();
    if (!session_ || !file)
        return;
    session_->download(file, downloadName(session_->posterSlug(), paperID(*session_->printJob(), session_->layout())));
}

void PrintPanel::follow()
{
    const auto& record = session_ ? session_->printJob() : std::nullopt;
    // Without a job the panel draws nothing (the window takes it away then, too).
    if (!record) {
        redraw_.stop();
        hide();
        return;
    }
    // Hidden for a job that went, it shows again with the next one (never as a window of its own).
    if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide) && parentWidget() != nullptr)
        show();
    // Out of date, the panel speaks of the poster as it is now, not of the job's.
    outOfDate_ = session_->printJobOutOfDate();
    const std::string paper = outOfDate_ ? stringMember(session_->layout(), "paper").value_or("A2")
                                         : paperID(*record, session_->layout());
    title_->setText(title(paper));
    counts_->setText(counts(*record));
    counts_->setVisible(!outOfDate_);
    shownBadge_ = outOfDate_ ? Badge{ui::localized("Out of date"), Fill::faint, false} : badge(*record);
    badge_->setBadge(shownBadge_);
    const bool file = printFile().has_value();
    headerDownload_->setVisible(file);
    download_->setVisible(file);
    prepareAgain_->setVisible(outOfDate_);
    prepareAgain_->setEnabled(!session_->job().busy);

    const bool attention = needsAttention(*record);
    const bool folded = collapsed(*record, collapsedPref_);
    toggle_->setEnabled(!attention);
    // Upright while unfolded, turned half a turn (pointing down) while folded.
    toggle_->setIcon(SystemImage::icon(folded ? "chevron.down" : "chevron.up", StudioPalette::secondaryInk));
    toggle_->setToolTip(folded ? ui::localized("Show print details") : ui::localized("Hide print details"));
    setAccessibleValue(*toggle_, folded ? ui::localized("Collapsed") : ui::localized("Expanded"));

    ready_->setText(readyLine(*record));
    sources_->setText(sourcesLine(*record));
    // Against the total, and at least 1 (also without one).
    const std::int64_t total = std::clamp<std::int64_t>(integerMember(*record, "total").value_or(1), 1, 1'000'000'000);
    progress_->setRange(0, static_cast<int>(total));
    progress_->setValue(static_cast<int>(std::clamp<std::int64_t>(whole(*record, "completed"), 0, total)));
    const auto lastError = stringMember(*record, "last_error");
    error_->setText(lastError ? qtext(*lastError) : QString());
    errorRow_->setVisible(lastError.has_value());

    const Controls offered = controls(*record, session_->job().busy);
    pause_->setVisible(offered.pause);
    pause_->setEnabled(offered.pauseEnabled);
    // A job of another composition does not resume: it is prepared again.
    resume_->setVisible(offered.resume && !outOfDate_);
    resume_->setEnabled(offered.resumeEnabled);
    retry_->setVisible(offered.retry);

    followActivity();
    followLive();
    if (folded != shownCollapsed_)
        showCollapsed(true);
    if (isVisible() && !folded)
        redraw_.start();
    else if (folded)
        redraw_.stop();
}

void PrintPanel::followLive()
{
    const auto& record = session_ ? session_->printJob() : std::nullopt;
    if (!record)
        return;
    const auto now = clock_();
    const JSON* current = record->find("current");
    const auto id = current != nullptr ? stringMember(*current, "id") : std::nullopt;
    thumbnail_->setVisible(id.has_value());
    thumbnail_->setFile(id ? photoFile(session_->store(), PhotoFile::thumb, *id) : std::nullopt);
    const auto name = current != nullptr ? stringMember(*current, "filename") : std::nullopt;
    fileName_->setText(name ? qtext(*name) : QString());
    fileName_->setVisible(name.has_value());
    std::optional<QString> status = statusLine(*record, now);
    if (outOfDate_)
        status = ui::localized("The poster has changed since this print was made.");
    status_->setText(status.value_or(QString()));
    status_->setVisible(status.has_value());
    const auto heartbeat = heartbeatLine(*record, now);
    heartbeat_->setText(heartbeat.value_or(QString()));
    heartbeat_->setVisible(heartbeat.has_value());
    liveBlock_->setVisible(id || name || status || heartbeat);
}

void PrintPanel::followActivity()
{
    const std::vector<Event> events = activity(*session_->printJob());
    auto* list = static_cast<QVBoxLayout*>(activityList_->layout());
    // Rows are made as the list grows and kept as it shrinks, hidden.
    while (activityRows_.size() < events.size()) {
        QLabel* row = orderText(QString(), PlatformText::caption(), StudioPalette::secondaryInk, activityList_);
        list->addWidget(row);
        activityRows_.push_back(row);
    }
    for (std::size_t index = 0; index < activityRows_.size(); ++index) {
        QLabel* row = activityRows_[index];
        row->setVisible(index < events.size());
        if (index < events.size())
            row->setText(eventTime(events[index].time) + QStringLiteral(" · ") + events[index].message);
    }
}

void PrintPanel::setActivityOpen(bool open)
{
    activityOpen_ = open;
    activityToggle_->setIcon(SystemImage::icon(open ? "chevron.down" : "chevron.right", StudioPalette::secondaryInk));
    setAccessibleValue(*activityToggle_, open ? ui::localized("Expanded") : ui::localized("Collapsed"));
    activityList_->setVisible(open);
}

void PrintPanel::showCollapsed(bool animated)
{
    shownCollapsed_ = isCollapsed();
    fold_.stop();
    if (!animated || !isVisible() || ReducedMotion::shared().isReduced()) {
        details_->setMaximumHeight(QWIDGETSIZE_MAX);
        details_->setVisible(!shownCollapsed_);
        return;
    }
    const int width = contentsRect().width() - 2 * horizontalPadding;
    const int full = details_->hasHeightForWidth() ? details_->heightForWidth(width) : details_->sizeHint().height();
    const int from = details_->isVisible() ? details_->height() : 0;
    details_->setMaximumHeight(from);
    details_->show();
    fold_.setStartValue(from);
    fold_.setEndValue(shownCollapsed_ ? 0 : full);
    fold_.start();
}

void PrintPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::card.resolved());
}

void PrintPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow();
    if (!shownCollapsed_ && session_ && session_->printJob())
        redraw_.start();
}

void PrintPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    redraw_.stop();
}

void registerPrintPanel(StudioViews& views)
{
    views.printPanel = [](StudioSession& session) -> QWidget* { return new PrintPanel(session); };
}

}  // namespace rirazovar
