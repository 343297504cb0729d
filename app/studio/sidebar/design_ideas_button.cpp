#include "app/studio/sidebar/design_ideas_button.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/system_images.h"
#include "app/look/wrapped_lines.h"
#include "app/session/studio_session.h"
#include "app/studio/six_tile_mark.h"

namespace rirazovar {

namespace {

constexpr double titleSize = 13;
constexpr double titleGap = 1;       // between the title and the subtitle
constexpr double chevronPoints = 22;  // the icon's square; its chevron is half as tall

}  // namespace

DesignIdeasButton::Look DesignIdeasButton::lookFor(bool enabled, bool hovering)
{
    using namespace StudioPalette;
    Look look;
    look.opacity = enabled ? 1 : disabledOpacity;
    look.outline = enabled && hovering ? coral : strongHairline;
    look.outlineWidth = enabled && hovering ? 1.5 : 1;
    // The chevron follows the pointer also while the card is disabled.
    look.chevron = hovering ? coral : tertiaryInk;
    return look;
}

DesignIdeasButton::DesignIdeasButton(StudioSession& session, QWidget* parent)
    : HoverFollowing(parent), session_(session)
{
    titleFont_ = PlatformText::sized(PlatformText::body(), titleSize);
    titleFont_.setWeight(QFont::DemiBold);
    subtitleFont_ = PlatformText::caption();
    setText(ui::localized("Design ideas"));
    setAccessibleName(text());
    // The platform's hint is the accessible description here.
    setAccessibleDescription(ui::localized("Six designs made from this poster"));
    setToolTip(plainToolTip(ui::localized("Six designs made from this poster")));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    connect(this, &QAbstractButton::clicked, this, [this] { session_.openDesignChoice(); });
    connect(&session_, &StudioSession::jobChanged, this, &DesignIdeasButton::follow);
    connect(&session_, &StudioSession::loadErrorChanged, this, &DesignIdeasButton::follow);
    repaintOnAppearance(this);
    follow();
}

void DesignIdeasButton::follow() { setEnabled(!session_.job().busy && !session_.loadError().has_value()); }

void DesignIdeasButton::checkPointer()
{
    // The widget under the pointer, so that a window over the card does not count.
    const QWidget* under = isVisible() ? QApplication::widgetAt(QCursor::pos()) : nullptr;
    setHovering(under != nullptr && (under == this || isAncestorOf(under)));
}

void DesignIdeasButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        checkPointer();
        update();
    }
    QAbstractButton::changeEvent(event);
}

int DesignIdeasButton::textWidth(int width) const
{
    return std::max(0, width - 2 * horizontalPadding - markSize.width() - 3 * spacing - minimumGap - chevronWidth);
}

QStringList DesignIdeasButton::subtitleLines(int width) const
{
    return wrappedLines(ui::localized("Six designs made from this poster"), subtitleFont_, textWidth(width),
                        subtitleLineLimit);
}

DesignIdeasButton::Geometry DesignIdeasButton::geometry(int width) const
{
    Geometry geometry;
    const QFontMetricsF title(titleFont_);
    const QFontMetricsF subtitle(subtitleFont_);
    geometry.subtitleLines = subtitleLines(width);
    const double subtitleHeight = subtitle.height() * static_cast<double>(geometry.subtitleLines.size());
    const double textHeight = title.height() + titleGap + subtitleHeight;
    const double contentHeight = std::max({textHeight, static_cast<double>(markSize.height()), chevronPoints / 2});
    geometry.height = static_cast<int>(std::ceil(contentHeight)) + 2 * verticalPadding;

    const double middle = geometry.height / 2.0;
    geometry.mark = QRectF(horizontalPadding, middle - markSize.height() / 2.0, markSize.width(), markSize.height());
    const double textLeft = geometry.mark.right() + spacing;
    const double textTop = middle - textHeight / 2;
    geometry.title = QRectF(textLeft, textTop, textWidth(width), title.height());
    geometry.subtitle = QRectF(textLeft, textTop + title.height() + titleGap, textWidth(width), subtitleHeight);
    geometry.chevronCentre = QPointF(width - horizontalPadding - chevronWidth / 2.0, middle);
    return geometry;
}

int DesignIdeasButton::heightForWidth(int width) const { return geometry(width).height; }

QSize DesignIdeasButton::sizeHint() const
{
    const int width = 2 * horizontalPadding + markSize.width() + 3 * spacing + minimumGap + chevronWidth +
                      static_cast<int>(std::ceil(QFontMetricsF(subtitleFont_).horizontalAdvance(
                          ui::localized("Six designs made from this poster"))));
    return {width, heightForWidth(width)};
}

QSize DesignIdeasButton::minimumSizeHint() const
{
    const int width = 2 * horizontalPadding + markSize.width() + 3 * spacing + minimumGap + chevronWidth + 40;
    return {width, heightForWidth(width)};
}

void DesignIdeasButton::paintEvent(QPaintEvent*)
{
    const Look look = this->look();
    const Geometry geometry = this->geometry(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);

    const QRectF bounds(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::card.resolved());
    painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);

    for (const SixTileMark::Tile& tile : SixTileMark::tiles(QSizeF(markSize))) {
        painter.setBrush(tile.colour.resolved());
        painter.drawRoundedRect(tile.rect.translated(geometry.mark.topLeft()), tile.cornerRadius, tile.cornerRadius);
    }

    painter.setPen(StudioPalette::ink.resolved());
    painter.setFont(titleFont_);
    const QString title = QFontMetricsF(titleFont_).elidedText(text(), Qt::ElideRight, geometry.title.width());
    painter.drawText(geometry.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    painter.setPen(StudioPalette::secondaryInk.resolved());
    painter.setFont(subtitleFont_);
    const double lineHeight = QFontMetricsF(subtitleFont_).height();
    for (qsizetype i = 0; i < geometry.subtitleLines.size(); ++i) {
        const QRectF line(geometry.subtitle.left(), geometry.subtitle.top() + lineHeight * static_cast<double>(i),
                          geometry.subtitle.width(), lineHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, geometry.subtitleLines[i]);
    }

    const QPixmap chevron =
        SystemImage::pixmap("chevron.right", chevronPoints, look.chevron.resolved(), devicePixelRatioF());
    painter.drawPixmap(QPointF(geometry.chevronCentre.x() - chevronPoints / 2, geometry.chevronCentre.y() - chevronPoints / 2),
                       chevron);

    const double inset = look.outlineWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(look.outline.resolved(), look.outlineWidth));
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
    paintKeyboardFocus(painter, *this, bounds, cornerRadius);
}

}  // namespace rirazovar
