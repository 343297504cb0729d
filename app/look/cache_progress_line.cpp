#include "app/look/cache_progress_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

namespace {

// The thin bar: the fraction done in coral over a faint track.
class ProgressBar : public QWidget {
public:
    ProgressBar(const double& fraction, QWidget* parent) : QWidget(parent), fraction_(fraction)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track = QRectF(rect()).adjusted(0, 1, 0, -1);
        const double radius = track.height() / 2;
        painter.setBrush(StudioPalette::hairline.resolved());
        painter.drawRoundedRect(track, radius, radius);
        const double done = std::clamp(fraction_, 0.0, 1.0) * track.width();
        if (done > 0) {
            painter.setBrush(StudioPalette::coral.resolved());
            painter.drawRoundedRect(QRectF(track.x(), track.y(), std::max(done, track.height()), track.height()), radius,
                                    radius);
        }
    }

private:
    const double& fraction_;
};

// The counts on one line: cut short with an ellipsis when the line is narrower.
class OneLineLabel : public QLabel {
public:
    explicit OneLineLabel(QWidget* parent) : QLabel(parent) { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); }

    void setFullText(const QString& text)
    {
        full_ = text;
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()))); }

    QString full_;
};

}  // namespace

CacheProgressLine::CacheProgressLine(CacheStatus& status, QWidget* parent)
    : QWidget(parent), status_(status), now_([] { return Clock::now(); })
{
    setMaximumWidth(widest);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(ui::localized("Nothing is analysed again and nothing leaves this computer: the app reads what Photos "
                             "already worked out, once, so the lists open instantly next time. You can keep going "
                             "meanwhile."));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QFont medium = PlatformText::callout();
    medium.setWeight(QFont::Medium);
    title_ = new QLabel(ui::localized("Reading what Photos knows"), this);
    title_->setFont(medium);
    step_ = new QLabel(this);
    step_->setFont(PlatformText::callout());
    keepTextColour(*step_, StudioPalette::secondaryInk);
    percent_ = new QLabel(this);
    percent_->setFont(PlatformText::callout());
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    keepTextColour(*percent_, StudioPalette::secondaryInk);
    row->addWidget(title_);
    row->addWidget(step_);
    row->addStretch(1);
    row->addWidget(percent_);
    column->addLayout(row);

    bar_ = new ProgressBar(fraction_, this);
    column->addWidget(bar_);

    auto* counts = new OneLineLabel(this);
    counts->setFont(PlatformText::caption());
    keepTextColour(*counts, StudioPalette::secondaryInk);
    counts_ = counts;
    column->addWidget(counts_);

    timer_.setInterval(redrawMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &CacheProgressLine::redraw);
    connect(&status_, &CacheStatus::progressChanged, this, &CacheProgressLine::follow);
    repaintOnAppearance(bar_);
    follow();
}

QString CacheProgressLine::stepText(Progress::Step step)
{
    QString name;
    switch (step) {
    case Progress::Step::photos: name = ui::localized("Your photos"); break;
    case Progress::Step::events: name = ui::localized("Trips and days"); break;
    case Progress::Step::albums: name = ui::localized("Albums"); break;
    case Progress::Step::people: name = ui::localized("People"); break;
    case Progress::Step::saving: name = ui::localized("Saving for next time"); break;
    }
    const auto position = static_cast<qlonglong>(Progress::indexOf(step) + 1);
    const auto steps = static_cast<qlonglong>(Progress::allSteps.size());
    return ui::localized("Step %lld of %lld · %@", {QString::number(position), QString::number(steps), name});
}

QString CacheProgressLine::countsText(const Progress& progress)
{
    QStringList parts;
    if (progress.photos)
        parts << ui::localizedCount("%lld photos", *progress.photos, {ui::wholeNumber(*progress.photos)});
    if (progress.trips)
        parts << ui::localizedCount("%lld trips", *progress.trips, {ui::wholeNumber(*progress.trips)});
    if (progress.days)
        parts << ui::localizedCount("%lld days", *progress.days, {ui::wholeNumber(*progress.days)});
    if (progress.albums)
        parts << ui::localizedCount("%lld albums", *progress.albums, {ui::wholeNumber(*progress.albums)});
    if (progress.people)
        parts << ui::localizedCount("%lld people", *progress.people, {ui::wholeNumber(*progress.people)});
    if (progress.photos && progress.step == Progress::Step::saving)
        parts << ui::localizedCount("saved %lld of %lld", progress.saved, {ui::wholeNumber(progress.saved), ui::wholeNumber(*progress.photos)});
    return parts.join(QStringLiteral(" · "));
}

QString CacheProgressLine::percentText(double fraction)
{
    return QString::number(static_cast<qlonglong>(std::round(100 * fraction))) + QStringLiteral(" %");
}

void CacheProgressLine::setClock(std::function<Clock::time_point()> now)
{
    now_ = std::move(now);
    redraw();
}

QString CacheProgressLine::title() const { return title_->text(); }
QString CacheProgressLine::step() const { return step_->text(); }
QString CacheProgressLine::percent() const { return percent_->text(); }
QString CacheProgressLine::counts() const { return fullCounts_; }

void CacheProgressLine::follow()
{
    const auto& progress = status_.progress();
    if (!progress) {
        timer_.stop();
        hide();
        return;
    }
    // A line of its own (no parent) is shown by whoever made it.
    if (parentWidget())
        show();
    step_->setText(stepText(progress->step));
    fullCounts_ = countsText(*progress);
    static_cast<OneLineLabel*>(counts_)->setFullText(fullCounts_);
    redraw();
    timer_.start();
}

void CacheProgressLine::redraw()
{
    const auto& progress = status_.progress();
    if (!progress)
        return;
    fraction_ = progress->fraction(now_());
    percent_->setText(percentText(fraction_));
    bar_->update();
    // Read out as one line.
    setAccessibleName(QStringList{title_->text(), step_->text(), percent_->text(), fullCounts_}.join(QStringLiteral(", ")));
}

}  // namespace rirazovar
