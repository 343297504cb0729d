#include "app/maker/maker_kind_mark.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "app/look/painter_paths.h"
#include "app/look/studio_fonts.h"
#include "app/look/system_images.h"
#include "app/studio/decorative.h"

namespace rirazovar {

namespace {

// A shape is drawn as high as this canvas, centred in it; the canvas is centred in the box.
constexpr QSizeF shapeCanvas{26, 20};
constexpr double wordPoints = 12;
constexpr double smallestWordScale = 0.6;
constexpr double symbolPoints = 16;

}  // namespace

std::string_view MakerKindMark::symbolFor(MakerKind kind)
{
    switch (kind.kind()) {
    case MakerKind::Case::birthday: return "gift";
    case MakerKind::Case::mother:
    case MakerKind::Case::father: return "figure.and.child.holdinghands";
    case MakerKind::Case::grandparent: return "figure.2.and.child.holdinghands";
    case MakerKind::Case::anniversary: return "infinity";
    case MakerKind::Case::year: return "calendar";
    case MakerKind::Case::christmas: return "tree";
    case MakerKind::Case::memory: return "heart.fill";
    case MakerKind::Case::star: return "star";
    case MakerKind::Case::other: return "character.cursor.ibeam";
    }
    return "gift";
}

MakerKindMark::Drawing MakerKindMark::drawingFor(MakerKind kind)
{
    Drawing drawing;
    if (const auto character = kind.shapeCharacter())
        drawing.shape = Shapes::shape(*character);
    if (!drawing.shape) {
        const auto words = kind.suggestedWords();
        if (!words.empty())
            drawing.word = QString::fromStdString(words.front());
    }
    if (!drawing.shape && drawing.word.isEmpty())
        drawing.symbol = symbolFor(kind);
    return drawing;
}

QFont MakerKindMark::wordFont(const QString& word)
{
    const double smallest = wordPoints * smallestWordScale;
    double size = wordPoints;
    QFont font = archivoBlackFont(size);
    // The font engine draws at whole pixel sizes: the width it measures decides, a step at a time.
    while (QFontMetricsF(font).horizontalAdvance(word) > boxSize.width() && size > smallest) {
        size = std::max(smallest, size - 0.25);
        font = archivoBlackFont(size);
    }
    return font;
}

MakerKindMark::MakerKindMark(MakerKind kind, QWidget* parent) : QWidget(parent), drawing_(drawingFor(kind))
{
    markDecorative(*this);
    setFixedSize(boxSize);
}

void MakerKindMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(QPalette::WindowText);
    const QRectF box(rect());

    if (drawing_.shape) {
        const double height = shapeCanvas.height();
        const double width = height * drawing_.shape->aspect;
        const QPointF origin(box.center().x() - width / 2, box.center().y() - height / 2);
        const QPainterPath outline = painterPath(Shapes::path(*drawing_.shape, width, height));
        painter.fillPath(outline.translated(origin), colour);
        return;
    }
    if (!drawing_.word.isEmpty()) {
        const QFont font = wordFont(drawing_.word);
        painter.setFont(font);
        painter.setPen(colour);
        // A word too long even at the smallest size ends in an ellipsis, as one line.
        const QString shown = QFontMetricsF(font).elidedText(drawing_.word, Qt::ElideRight, box.width());
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
        return;
    }
    const double ratio = devicePixelRatioF();
    const QPixmap symbol = SystemImage::pixmap(drawing_.symbol, symbolPoints, colour, ratio);
    const QSizeF size = QSizeF(symbol.size()) / ratio;
    painter.drawPixmap(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), symbol);
}

}  // namespace rirazovar
