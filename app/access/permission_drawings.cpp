#include "app/access/permission_drawings.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/base/app_folders.h"
#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"

namespace rirazovar {

namespace {

// The desktop's font at a size in points of the studio (pixels), with a weight.
QFont systemFont(double points, QFont::Weight weight)
{
    QFont font = PlatformText::sized(QApplication::font(), points);
    font.setWeight(weight);
    return font;
}

QFont questionFont() { return systemFont(12, QFont::Bold); }
QFont explanationFont() { return systemFont(10, QFont::Normal); }
QFont buttonFont() { return systemFont(11, QFont::Medium); }
QFont pathFont() { return systemFont(10, QFont::DemiBold); }
QFont nameFont() { return systemFont(12, QFont::Medium); }
QFont popupFont() { return systemFont(11, QFont::Normal); }

// The height of a text wrapped to a width, centred.
double wrappedHeight(const QFont& font, const QString& text, double width)
{
    const QRectF bounds = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 10000),
                                                           Qt::AlignHCenter | Qt::TextWordWrap, text);
    return std::ceil(bounds.height());
}

double lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

// A shape on the faint fill with the faint line round it.
void paintFaintShape(QPainter& painter, const QRectF& shape, double radius)
{
    painter.setBrush(StudioPalette::faintFill.resolved());
    painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
    painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// The ring that marks the control to choose: its middle line `gap` outside the control's edge.
void paintRing(QPainter& painter, const QRectF& control, double gap, double radius, double width)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(StudioPalette::coral.resolved(), width));
    const QRectF ring = control.adjusted(-gap, -gap, gap, gap);
    painter.drawRoundedRect(ring, radius, radius);
}

// The soft shadow under the card: a few widening rounded rectangles, fading out.
void paintSoftShadow(QPainter& painter, const QRectF& card, double radius)
{
    constexpr int layers = 8;
    painter.setPen(Qt::NoPen);
    for (int layer = layers; layer >= 1; --layer) {
        const double spread = layer;
        QColor black(0, 0, 0);
        // Together the layers come to 12 % under the card's middle.
        black.setAlphaF(0.12 / layers);
        painter.setBrush(black);
        painter.drawRoundedRect(card.translated(0, 3).adjusted(-spread, -spread, spread, spread), radius + spread,
                                radius + spread);
    }
}

constexpr double shadowMargin = 12;  // room round the card for its shadow
constexpr double cardPadding = 16;

}  // namespace

// ---- PhotosPromptDrawing ----

PhotosPromptDrawing::PhotosPromptDrawing(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(ui::localized("Drawing of the system’s question. Choose Allow access to all Photos."));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnAppearance(this);
}

QString PhotosPromptDrawing::question() const
{
    return ui::localized("“%@” would like to access your Photo Library.", {appName()});
}

QString PhotosPromptDrawing::explanation() const
{
    return ui::localized("Your photos never leave this computer, and nothing in Photos is changed.");
}

QString PhotosPromptDrawing::allowLabel() const { return ui::localized("Allow access to all Photos"); }
QString PhotosPromptDrawing::denyLabel() const { return ui::localized("Don’t Allow"); }

PhotosPromptDrawing::Geometry PhotosPromptDrawing::geometry() const
{
    constexpr double buttonHeight = 24;
    constexpr double buttonGap = 10;  // leaves room for the ring between the two
    constexpr double badgeSize = 20;
    const double inner = cardWidth - 2 * cardPadding;
    Geometry g;
    double y = 18;
    g.icon = QRectF((cardWidth - iconSize) / 2, y, iconSize, iconSize);
    g.badge = QRectF(g.icon.right() - badgeSize + 4, g.icon.bottom() - badgeSize + 4, badgeSize, badgeSize);
    y = g.icon.bottom() + 12;
    g.question = QRectF(cardPadding, y, inner, wrappedHeight(questionFont(), question(), inner));
    y = g.question.bottom() + 6;
    g.explanation = QRectF(cardPadding, y, inner, wrappedHeight(explanationFont(), explanation(), inner));
    y = g.explanation.bottom() + 14;
    g.allowButton = QRectF(cardPadding, y, inner, buttonHeight);
    y = g.allowButton.bottom() + buttonGap;
    g.denyButton = QRectF(cardPadding, y, inner, buttonHeight);
    g.card = QRectF(0, 0, cardWidth, g.denyButton.bottom() + cardPadding);
    return g;
}

QPointF PhotosPromptDrawing::cardOrigin() const { return {shadowMargin, shadowMargin}; }

QSize PhotosPromptDrawing::sizeHint() const
{
    const QRectF card = geometry().card;
    return QSize(static_cast<int>(std::ceil(card.width() + 2 * shadowMargin)),
                 static_cast<int>(std::ceil(card.height() + 2 * shadowMargin)));
}

void PhotosPromptDrawing::paintEvent(QPaintEvent*)
{
    const Geometry g = geometry();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(cardOrigin());

    paintSoftShadow(painter, g.card, cornerRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::card.resolved());
    painter.drawRoundedRect(g.card, cornerRadius, cornerRadius);

    // A plain photo in place of any application's icon, with the raised hand of a question on blue.
    paintFaintShape(painter, g.icon, 11);
    const double ratio = devicePixelRatioF();
    const double glyph = 28;
    painter.drawPixmap(QPointF(g.icon.center().x() - glyph / 2, g.icon.center().y() - glyph / 2),
                       SystemImage::pixmap("photo.on.rectangle", glyph, StudioPalette::secondaryInk.resolved(), ratio));
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::blue.resolved());
    painter.drawEllipse(g.badge);
    const double hand = 12;
    painter.drawPixmap(QPointF(g.badge.center().x() - hand / 2, g.badge.center().y() - hand / 2),
                       SystemImage::pixmap("hand.raised.fill", hand, QColor(Qt::white), ratio));

    painter.setPen(StudioPalette::ink.resolved());
    painter.setFont(questionFont());
    painter.drawText(g.question, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, question());
    painter.setPen(StudioPalette::secondaryInk.resolved());
    painter.setFont(explanationFont());
    painter.drawText(g.explanation, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, explanation());

    const double capsule = g.allowButton.height() / 2;
    for (const auto& [button, label] : {std::pair{g.allowButton, allowLabel()}, std::pair{g.denyButton, denyLabel()}}) {
        paintFaintShape(painter, button, capsule);
        painter.setPen(StudioPalette::ink.resolved());
        painter.setFont(buttonFont());
        painter.drawText(button, Qt::AlignCenter | Qt::TextSingleLine,
                         QFontMetricsF(buttonFont()).elidedText(label, Qt::ElideRight, button.width() - 12));
    }
    paintRing(painter, g.allowButton, ringGap, capsule + ringGap, ringWidth);
}

// ---- PhotosSettingsDrawing ----

PhotosSettingsDrawing::PhotosSettingsDrawing(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(ui::localized("Drawing of System Settings. Set %@ to Full Access.", {appName()}));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnAppearance(this);
}

QString PhotosSettingsDrawing::pathText() const { return ui::localized("Privacy & Security › Photos"); }
QString PhotosSettingsDrawing::accessLabel() const { return ui::localized("Full Access"); }

PhotosSettingsDrawing::Geometry PhotosSettingsDrawing::geometry() const
{
    constexpr double rowHeight = 44;
    constexpr double rowPadding = 12;
    constexpr double popupHeight = 22;
    constexpr double popupPadding = 8;
    constexpr double chevron = 11;
    // The ring reaches past the row's edge: the drawing keeps room for it all round.
    constexpr double margin = ringGap + ringWidth;
    Geometry g;
    g.path = QRectF(0, 0, drawingWidth, lineHeight(pathFont()));
    g.row = QRectF(0, g.path.bottom() + 8, drawingWidth, rowHeight);
    const double popupWidth = std::ceil(QFontMetricsF(popupFont()).horizontalAdvance(accessLabel())) + 4 + chevron +
                              2 * popupPadding;
    g.popup = QRectF(g.row.right() - rowPadding - margin - popupWidth, g.row.center().y() - popupHeight / 2,
                     popupWidth, popupHeight);
    g.ring = g.popup.adjusted(-ringGap, -ringGap, ringGap, ringGap);
    g.name = QRectF(g.row.left() + rowPadding, g.row.top(), g.ring.left() - g.row.left() - 2 * rowPadding,
                    g.row.height());
    return g;
}

QSize PhotosSettingsDrawing::sizeHint() const
{
    const Geometry g = geometry();
    return QSize(static_cast<int>(drawingWidth), static_cast<int>(std::ceil(g.row.bottom() + 1)));
}

void PhotosSettingsDrawing::paintEvent(QPaintEvent*)
{
    const Geometry g = geometry();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(StudioPalette::secondaryInk.resolved());
    painter.setFont(pathFont());
    painter.drawText(g.path, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, pathText());

    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::faintFill.resolved());
    painter.drawRoundedRect(g.row, rowRadius, rowRadius);
    // The application's name as it is, in every language.
    painter.setPen(StudioPalette::ink.resolved());
    painter.setFont(nameFont());
    painter.drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(nameFont()).elidedText(appName(), Qt::ElideRight, g.name.width()));

    paintFaintShape(painter, g.popup, popupRadius);
    painter.setPen(StudioPalette::ink.resolved());
    painter.setFont(popupFont());
    const QRectF label = g.popup.adjusted(8, 0, -8, 0);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, accessLabel());
    constexpr double chevron = 11;
    painter.drawPixmap(QPointF(label.right() - chevron, g.popup.center().y() - chevron / 2),
                       SystemImage::pixmap("chevron.up.chevron.down", chevron, StudioPalette::ink.resolved(),
                                           devicePixelRatioF()));
    paintRing(painter, g.popup, ringGap, ringRadius, ringWidth);
}

}  // namespace rirazovar
