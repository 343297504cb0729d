#include "app/maker/maker_wall.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/base/qt_text.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_look_step.h"
#include "app/maker/maker_person.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

// The person is 26 % as wide as tall: 44.2 cm beside the posters.
constexpr double personAspect = 0.26;

QFont captionFont(bool chosen)
{
    QFont font = PlatformText::caption();
    font.setWeight(chosen ? QFont::Bold : QFont::Medium);
    return font;
}

}  // namespace

QSizeF MakerWall::centimetres(const std::string& paper, bool portrait)
{
    if (const auto millimetres = Engine::paperMillimetres(paper, portrait))
        return {millimetres->width / 10, millimetres->height / 10};
    return portrait ? QSizeF(42, 59.4) : QSizeF(59.4, 42);
}

MakerWall::Layout MakerWall::arrange(const std::vector<std::string>& papers, const std::string& paper, bool portrait,
                                     QSizeF size, double captionHeight)
{
    Layout layout;
    const double W = size.width();
    const double H = size.height();
    const auto n = static_cast<double>(papers.size());
    layout.floorHeight = 0.08 * H;
    layout.wallHeight = H - layout.floorHeight;
    const double U = layout.wallHeight;

    double widths = 0;  // Σ w_i in centimetres
    double top = personHeight;  // the top edge of the tallest poster above the floor, in centimetres
    for (const std::string& name : papers) {
        const QSizeF cm = centimetres(name, portrait);
        layout.posters.push_back({name, cm.width(), cm.height(), {}, {}, name == paper});
        widths += cm.width();
    }
    if (!papers.empty()) {
        top = 0;
        for (const auto& poster : layout.posters)
            top = std::max(top, poster.heightCm / 2 + hangingHeight);
    }

    // The scale: the person at most 78 % of the view's height, everything side by side within the width
    // less the fixed gaps, and the tallest poster 6 points under the top.
    const double byHeight = personHeight / (0.78 * H);
    const double across = std::max(1.0, W - 24 - gap * (n + 0.6));
    const double byWidth = (widths + personAspect * personHeight) / across;
    const double below = U - 6 >= 1 ? U - 6 : 1;
    const double byTop = top / below;
    layout.scale = std::max({byHeight, byWidth, byTop});
    const double s = layout.scale;

    const double P = personHeight / s;
    const double postersWidth = widths / s;
    const double between = gap * std::max(n - 1, 0.0);
    const double row = personAspect * P + between + postersWidth + personGap;
    const double x0 = std::max((W - row) / 2, 12.0);
    const double centre = U - hangingHeight / s;

    double left = x0;
    for (auto& poster : layout.posters) {
        const double w = poster.widthCm / s;
        const double h = poster.heightCm / s;
        poster.frame = QRectF(left, centre - h / 2, w, h);
        poster.caption = QRectF(left + std::min((w - 24) / 2, 0.0), poster.frame.bottom() + 6, std::max(24.0, w),
                                captionHeight);
        left += w + gap;
    }
    layout.person = QRectF(x0 + postersWidth + between + personGap, U - P, personAspect * P, P);
    layout.personLabel = QPointF(layout.person.left() - 4, layout.person.top() - 18);
    return layout;
}

MakerWallPoster::MakerWallPoster(std::string paper, MakerWall& wall)
    : QAbstractButton(&wall), paper_(std::move(paper)), wall_(wall)
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(qtext(Engine::paperLabel(paper_)));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Also the poster already chosen: the maker finds no change then.
        if (wall_.choose_)
            wall_.choose_(paper_);
    });
}

void MakerWallPoster::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = rect();
    painter.fillRect(face, StudioPalette::paper.resolved());
    if (isChosen() && !wall_.image_.isNull())
        painter.drawPixmap(face.topLeft(), wall_.filledImage(size(), devicePixelRatioF()));
    if (isChosen()) {
        painter.setPen(QPen(StudioPalette::coral.resolved(), 2));
        painter.drawRect(face.adjusted(1, 1, -1, -1));
    } else {
        QPen dashed(StudioPalette::primaryLabel.withOpacity(0.4).resolved(), 1);
        dashed.setDashPattern({4, 3});
        painter.setPen(dashed);
        painter.drawRect(face.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    paintKeyboardFocus(painter, *this, face, 0);
}

MakerWall::MakerWall(std::string paper, bool portrait, std::vector<std::string> papers, QImage image, Choose choose,
                     QWidget* parent)
    : QWidget(parent),
      paper_(std::move(paper)),
      portrait_(portrait),
      papers_(std::move(papers)),
      image_(std::move(image)),
      choose_(std::move(choose))
{
    // As tall as it should be where the pane has the room; in a window at its least size the pane has
    // less, and the wall gives way rather than push its captions and the note under it out of sight.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(leastHeight);
    setMaximumHeight(height);
    rebuildPosters();
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        update();
        for (auto* poster : posterButtons_)
            poster->update();
    });
}

void MakerWall::setPaper(const std::string& paper)
{
    if (paper == paper_)
        return;
    paper_ = paper;
    relayout();
}

void MakerWall::setPortrait(bool portrait)
{
    if (portrait == portrait_)
        return;
    portrait_ = portrait;
    relayout();
}

void MakerWall::setPapers(std::vector<std::string> papers)
{
    if (papers == papers_)
        return;
    papers_ = std::move(papers);
    rebuildPosters();
}

void MakerWall::setImage(const QImage& image)
{
    image_ = image;
    filled_ = QPixmap();
    for (auto* poster : posterButtons_)
        if (poster->isChosen())
            poster->update();
}

MakerWallPoster* MakerWall::poster(const std::string& paper) const
{
    const auto found = std::find_if(posterButtons_.begin(), posterButtons_.end(),
                                    [&](const MakerWallPoster* poster) { return poster->paper() == paper; });
    return found == posterButtons_.end() ? nullptr : *found;
}

void MakerWall::rebuildPosters()
{
    for (auto* poster : posterButtons_)
        delete poster;
    posterButtons_.clear();
    for (const std::string& name : papers_) {
        auto* poster = new MakerWallPoster(name, *this);
        poster->setObjectName(qtext(name));
        posterButtons_.push_back(poster);
        poster->show();
    }
    relayout();
}

void MakerWall::relayout()
{
    const double captionHeight = QFontMetricsF(captionFont(true)).height();
    layout_ = arrange(papers_, paper_, portrait_, QSizeF(size()), captionHeight);
    setAccessibleName(qtext(Engine::paperLabel(paper_)) + QStringLiteral(", 1.70 m"));
    for (std::size_t index = 0; index < posterButtons_.size(); ++index) {
        MakerWallPoster* poster = posterButtons_[index];
        const auto& place = layout_.posters[index];
        // Whole points: the face is at least one point each way.
        QRect frame = place.frame.toRect();
        frame.setSize(frame.size().expandedTo(QSize(1, 1)));
        poster->setGeometry(frame);
        const bool wasChosen = poster->isChosen();
        poster->setChecked(place.chosen);
        if (place.chosen && (!wasChosen || poster->graphicsEffect() == nullptr)) {
            auto* shadow = new QGraphicsDropShadowEffect(poster);
            shadow->setColor(QColor(0, 0, 0, static_cast<int>(std::lround(0.22 * 255))));
            shadow->setBlurRadius(8);
            shadow->setOffset(0, 2);
            poster->setGraphicsEffect(shadow);
        } else if (!place.chosen && poster->graphicsEffect() != nullptr) {
            poster->setGraphicsEffect(nullptr);
        }
        poster->update();
    }
    update();
}

const QPixmap& MakerWall::filledImage(QSize size, double ratio)
{
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    if (filled_.isNull() || filledKey_ != image_.cacheKey() || filledSize_ != pixels) {
        const QImage scaled = image_.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Scaled to fill, then cut to the face, centred.
        const QRect cut((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2, pixels.width(),
                        pixels.height());
        filled_ = QPixmap::fromImage(scaled.copy(cut));
        filled_.setDevicePixelRatio(ratio);
        filledKey_ = image_.cacheKey();
        filledSize_ = pixels;
    }
    return filled_;
}

void MakerWall::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // The wall, its hairline inside the edge, and the floor.
    QPainterPath wall;
    wall.addRoundedRect(area, 10, 10);
    painter.fillPath(wall, StudioPalette::card.resolved());
    painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    painter.fillRect(QRectF(0, layout_.wallHeight, area.width(), layout_.floorHeight),
                     StudioPalette::primaryLabel.withOpacity(0.06).resolved());

    // The captions under the posters.
    for (const auto& poster : layout_.posters) {
        painter.setFont(captionFont(poster.chosen));
        painter.setPen((poster.chosen ? StudioPalette::coral : StudioPalette::secondaryInk).resolved());
        QRectF box = poster.caption;
        box.setHeight(QFontMetricsF(painter.font()).height());
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, qtext(shortPaperLabel(poster.paper)));
    }

    // The person and how tall they are.
    painter.fillPath(MakerPerson::path(layout_.person), StudioPalette::primaryLabel.withOpacity(0.28).resolved());
    painter.setFont(PlatformText::caption());
    painter.setPen(StudioPalette::secondaryInk.resolved());
    const QFontMetricsF metrics(painter.font());
    const QSizeF label(metrics.horizontalAdvance(QStringLiteral("1.70 m")) + 2, metrics.height());
    // Where the person stands at the right edge of a narrow wall, the label stays on the wall.
    const QPointF corner(std::max(0.0, std::min(layout_.personLabel.x(), area.width() - label.width())),
                         layout_.personLabel.y());
    painter.drawText(QRectF(corner, label), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("1.70 m"));
}

void MakerWall::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

}  // namespace rirazovar
