#include "app/look/studio_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <limits>

#include "app/look/appearance.h"

namespace rirazovar {

namespace {

// Assistive technology reads a label's text, and its role as a heading where it is one.
class StudioLabelAccessible : public QAccessibleWidget {
public:
    explicit StudioLabelAccessible(StudioLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    [[nodiscard]] QAccessible::Role role() const override
    {
        return label()->isHeading() ? QAccessible::Heading : QAccessible::StaticText;
    }
    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return label()->plainText();
        return QAccessibleWidget::text(kind);
    }

private:
    [[nodiscard]] StudioLabel* label() const { return static_cast<StudioLabel*>(widget()); }
};

QAccessibleInterface* studioLabelAccessible(const QString& key, QObject* object)
{
    if (key == QLatin1String(StudioLabel::staticMetaObject.className()))
        if (auto* label = qobject_cast<StudioLabel*>(object))
            return new StudioLabelAccessible(label);
    return nullptr;
}

}  // namespace

StyledText studioHeadline(const QString& title, const QString& accent, double size)
{
    const StyledRun whole{title, StudioFont::fraunces(size, 600, false), StudioPalette::headlineInk};
    if (accent.isEmpty() || !title.endsWith(accent))
        return {whole};
    return {
        {title.left(title.size() - accent.size()), whole.font, StudioPalette::headlineInk},
        {accent, StudioFont::fraunces(size, 500, true), StudioPalette::coral},
    };
}

StudioLabel::StudioLabel(QWidget* parent) : QWidget(parent)
{
    static const bool accessible = (QAccessible::installFactory(&studioLabelAccessible), true);
    (void)accessible;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    repaintOnAppearance(this);
}

StudioLabel::StudioLabel(StyledText text, QWidget* parent) : StudioLabel(parent) { setText(std::move(text)); }

void StudioLabel::setText(StyledText text)
{
    text_ = std::move(text);
    shape();
    placedWidth_ = -1;
    cachedWidth_ = -1;
    if (isVisible())
        place();
    updateGeometry();
    update();
}

QString StudioLabel::plainText() const
{
    QString result;
    for (const auto& run : text_)
        result += run.text;
    return result;
}

void StudioLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    placedWidth_ = -1;
    update();
}

void StudioLabel::setHeading(bool heading) { heading_ = heading; }

void StudioLabel::shape()
{
    ++layoutCount_;
    pieces_.clear();
    double singleLineWidth = 0;
    widestPiece_ = 0;
    double gap = 0;
    bool forcedBreak = false;
    for (std::size_t r = 0; r < text_.size(); ++r) {
        const auto& run = text_[r];
        const double space = run.font.outline(u" ").advance + 2 * run.tracking;
        QString word;
        const auto flush = [&] {
            if (word.isEmpty())
                return;
            auto outline = run.font.outline(word, run.tracking);
            widestPiece_ = std::max(widestPiece_, outline.advance);
            singleLineWidth += gap + outline.advance;
            pieces_.push_back({std::move(outline.path), outline.advance, r, gap, forcedBreak});
            word.clear();
            gap = 0;
            forcedBreak = false;
        };
        for (const QChar c : run.text) {
            if (c == u' ') {
                flush();
                gap += space;
            } else if (c == u'\n') {
                flush();
                gap = 0;
                forcedBreak = true;
            } else {
                word += c;
            }
        }
        flush();
    }
    // Layouts ask for the size hint often; it changes only with the text.
    const double singleLineHeight = breakLines(std::numeric_limits<double>::infinity()).height;
    naturalSize_ = {static_cast<int>(std::ceil(singleLineWidth)), static_cast<int>(std::ceil(singleLineHeight))};
    // Accessibility reads the text through the label's interface; a change of it is news.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

StudioLabel::Lines StudioLabel::breakLines(double width) const
{
    Lines result;
    struct Line {
        std::size_t first = 0;  // into result.placed
        double width = 0;
        double ascent = 0;
        double descent = 0;
        double leading = 0;
    };
    std::vector<Line> lines;
    const auto measure = [&](Line& line, const Piece& piece) {
        const auto& font = text_[piece.run].font;
        line.ascent = std::max(line.ascent, font.ascent());
        line.descent = std::max(line.descent, font.descent());
        line.leading = std::max(line.leading, font.leading());
    };
    for (std::size_t i = 0; i < pieces_.size();) {
        // A cluster: pieces with no space between them break together.
        std::size_t end = i + 1;
        double clusterWidth = pieces_[i].advance;
        while (end < pieces_.size() && pieces_[end].gapBefore == 0 && !pieces_[end].forcedBreak)
            clusterWidth += pieces_[end++].advance;
        const auto& first = pieces_[i];
        double x = 0;
        if (lines.empty() || first.forcedBreak || lines.back().width + first.gapBefore + clusterWidth > width + 0.01) {
            lines.push_back({result.placed.size()});
        } else {
            x = lines.back().width + first.gapBefore;
        }
        for (; i < end; ++i) {
            result.placed.push_back({i, QPointF(x, 0)});
            measure(lines.back(), pieces_[i]);
            x += pieces_[i].advance;
        }
        lines.back().width = x;
    }
    const double alignFactor = (alignment_ & Qt::AlignHCenter) ? 0.5 : (alignment_ & Qt::AlignRight) ? 1.0 : 0.0;
    double top = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto& line = lines[l];
        const std::size_t end = l + 1 < lines.size() ? lines[l + 1].first : result.placed.size();
        const double offset = std::isfinite(width) ? std::max(0.0, width - line.width) * alignFactor : 0;
        for (std::size_t p = line.first; p < end; ++p)
            result.placed[p].origin += QPointF(offset, top + line.ascent);
        top += line.ascent + line.descent;
        if (l + 1 < lines.size())
            top += line.leading;
    }
    result.height = top;
    result.count = static_cast<int>(lines.size());
    return result;
}

void StudioLabel::place()
{
    if (placedWidth_ == width())
        return;
    ++layoutCount_;
    lines_ = breakLines(width());
    placedWidth_ = width();
}

int StudioLabel::heightForWidth(int width) const
{
    if (width != cachedWidth_) {
        cachedWidth_ = width;
        cachedHeight_ = static_cast<int>(std::ceil(breakLines(width).height));
    }
    return cachedHeight_;
}

QRect StudioLabel::textRect() const
{
    const Lines lines = placedWidth_ == width() ? lines_ : breakLines(width());
    QRectF drawn;
    for (const auto& placed : lines.placed)
        drawn |= pieces_[placed.piece].path.boundingRect().translated(placed.origin);
    return drawn.toAlignedRect();
}

QSize StudioLabel::sizeHint() const { return naturalSize_; }

QSize StudioLabel::minimumSizeHint() const
{
    const int width = static_cast<int>(std::ceil(widestPiece_));
    return {width, heightForWidth(width)};
}

void StudioLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void StudioLabel::paintEvent(QPaintEvent*)
{
    place();
    std::vector<QColor> colours;
    for (const auto& run : text_)
        colours.push_back(run.colour.resolved());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& placed : lines_.placed) {
        const auto& piece = pieces_[placed.piece];
        painter.translate(placed.origin);
        painter.fillPath(piece.path, colours[piece.run]);
        painter.translate(-placed.origin);
    }
}

}  // namespace rirazovar
