#include "app/studio/sidebar/tab_switch.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

namespace {

constexpr int switchHeight = 24;
constexpr double inset = 2;  // between the track's edge and the chosen segment

// One segment: its label, on the studio's blue while it is the chosen one.
class Segment : public QAbstractButton {
public:
    Segment(StudioTab tab, QWidget* parent) : QAbstractButton(parent), tab_(tab)
    {
        setCheckable(true);
        setAutoExclusive(true);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }

    [[nodiscard]] StudioTab tab() const { return tab_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintSegment(painter, *this, TabSwitch::cornerRadius, inset);
    }

private:
    StudioTab tab_;
};

}  // namespace

TabSwitch::TabSwitch(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(ui::localized("View"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(PlatformText::body());
    for (const StudioTab tab : StudioTab::allCases()) {
        auto* segment = new Segment(tab, this);
        segment->setText(segmentLabel(tab, 0));
        segment->setChecked(tab == tab_);
        connect(segment, &QAbstractButton::clicked, this, [this, tab] {
            if (tab == tab_)
                return;
            emit tabChosen(tab);
        });
        // The lines between the segments follow the chosen one.
        connect(segment, &QAbstractButton::toggled, this, [this] { update(); });
        segments_.push_back(segment);
    }
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        update();
        for (QAbstractButton* segment : segments_)
            segment->update();
    });
    placeSegments();
}

QString TabSwitch::segmentLabel(StudioTab tab, std::int64_t stagedUploads)
{
    const QString title = tab.title();
    if (tab != StudioTab::uploads || stagedUploads < 1)
        return title;
    return title + QStringLiteral(" · ") + QString::number(stagedUploads);
}

void TabSwitch::setTab(StudioTab tab)
{
    tab_ = tab;
    // A press on a segment checks it at once; the window's tab decides, so every segment is set again.
    for (QAbstractButton* segment : segments_)
        segment->setChecked(static_cast<Segment*>(segment)->tab() == tab_);
}

void TabSwitch::setStagedUploads(std::int64_t count)
{
    stagedUploads_ = count;
    segment(StudioTab::uploads).setText(segmentLabel(StudioTab::uploads, count));
}

QAbstractButton& TabSwitch::segment(StudioTab tab) const
{
    const auto found = std::find_if(segments_.begin(), segments_.end(),
                                    [tab](QAbstractButton* segment) { return static_cast<Segment*>(segment)->tab() == tab; });
    return **found;
}

QSize TabSwitch::sizeHint() const
{
    int widest = 0;
    for (const QAbstractButton* segment : segments_)
        widest = std::max(widest, segment->fontMetrics().horizontalAdvance(segment->text()) + 20);
    return {widest * static_cast<int>(segments_.size()), switchHeight};
}

QSize TabSwitch::minimumSizeHint() const { return {static_cast<int>(segments_.size()) * 40, switchHeight}; }

void TabSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSegmentTrack(painter, *this, cornerRadius, segments_);
}

void TabSwitch::resizeEvent(QResizeEvent*) { placeSegments(); }

void TabSwitch::placeSegments()
{
    const int count = static_cast<int>(segments_.size());
    for (int i = 0; i < count; ++i) {
        const int left = static_cast<int>(std::lround(width() * static_cast<double>(i) / count));
        const int right = static_cast<int>(std::lround(width() * static_cast<double>(i + 1) / count));
        segments_[static_cast<std::size_t>(i)]->setGeometry(left, 0, right - left, switchHeight);
    }
}

}  // namespace rirazovar
