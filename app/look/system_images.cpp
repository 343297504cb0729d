#include "app/look/system_images.h"

#include <QApplication>
#include <QCache>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "app/base/app_folders.h"

namespace rirazovar::SystemImage {

namespace {

using enum Fill;

// Sorted by name.
constexpr Entry entries[] = {
    {"airplane", "plane"},
    {"airplayvideo", "airplay"},
    {"arrow.clockwise.circle", "refresh-cw"},
    {"arrow.down.right.and.arrow.up.left", "minimize-2"},
    {"arrow.right", "arrow-right"},
    {"arrow.uturn.backward", "undo-2"},
    {"bubble.left.fill", "message-circle", body},
    {"building.columns", "landmark"},
    {"calendar", "calendar"},
    {"character.cursor.ibeam", "text-cursor-input"},
    {"checkmark", "check"},
    {"checkmark.circle", "circle-check"},
    {"checkmark.circle.fill", "circle-check", bodyCutOut},
    {"checkmark.seal.fill", "badge-check", bodyCutOut},
    {"chevron.backward", "chevron-left"},
    {"chevron.compact.right", "chevron-right"},
    {"chevron.down", "chevron-down"},
    {"chevron.left", "chevron-left"},
    {"chevron.right", "chevron-right"},
    {"chevron.up", "chevron-up"},
    {"chevron.up.chevron.down", "chevrons-up-down"},
    {"creditcard", "credit-card"},
    {"ellipsis.circle", "circle-ellipsis"},
    {"exclamationmark.triangle", "triangle-alert"},
    {"exclamationmark.triangle.fill", "triangle-alert", bodyCutOut},
    {"figure.2.and.child.holdinghands", "persons-holding-hands"},
    {"figure.and.child.holdinghands", "persons-holding-hands"},
    {"gift", "gift"},
    {"globe", "globe"},
    {"hand.raised.fill", "hand"},
    {"hand.tap", "pointer"},
    {"heart.fill", "heart", body},
    {"house", "house"},
    {"infinity", "infinity"},
    {"info.circle", "info"},
    {"line.3.horizontal.decrease.circle", "list-filter"},
    {"line.3.horizontal.decrease.circle.fill", "funnel", body},
    {"link", "link"},
    {"lock", "lock"},
    {"lock.fill", "lock", body},
    {"minus.magnifyingglass", "zoom-out"},
    {"photo.on.rectangle", "image"},
    {"photo.on.rectangle.angled", "images"},
    {"photo.stack", "gallery-horizontal-end"},
    {"play.rectangle", "square-play"},
    {"play.rectangle.fill", "square-play", bodyCutOut},
    {"plus.magnifyingglass", "zoom-in"},
    {"printer", "printer"},
    {"rectangle", "rectangle-horizontal"},
    {"rectangle.portrait", "rectangle-vertical"},
    {"ruler", "ruler"},
    {"sidebar.left", "panel-left"},
    {"smartphone", "smartphone"},
    {"sparkles.tv", "tv-minimal-play"},
    {"square.and.arrow.down", "download"},
    {"square.and.arrow.down.on.square", "import"},
    {"square.and.arrow.up", "share"},
    {"square.grid.3x2", "grid-3x2"},
    {"square.grid.3x3", "grid-3x3"},
    {"square.grid.3x3.fill", "grid-3x3", bodyCutOut},
    {"star", "star"},
    {"textformat.size.larger", "a-arrow-up"},
    {"textformat.size.smaller", "a-arrow-down"},
    {"trash", "trash-2"},
    {"tree", "tree-deciduous"},
    {"tv", "tv"},
    {"xmark", "x"},
};

// The text of an icon file, read once per process; empty when it cannot be read.
const QByteArray& fileText(const char* file)
{
    static QHash<QString, QByteArray> texts;
    const QString name = QString::fromUtf8(file);
    auto found = texts.find(name);
    if (found == texts.end()) {
        QFile svg(QString::fromStdString((folder() / (std::string(file) + ".svg")).string()));
        found = texts.insert(name, svg.open(QIODevice::ReadOnly) ? svg.readAll() : QByteArray());
    }
    return *found;
}

// The drawing of one SVG text over the image, in its own colours.
void draw(QImage& image, const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
}

QImage blank(QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The icon's SVG split into the text before its shapes, its shapes, and the text after them. Lucide
// writes every shape as one empty element.
struct Shapes {
    QByteArray head;
    std::vector<QByteArray> shapes;
    QByteArray tail;
};

Shapes shapesOf(const QByteArray& svg)
{
    static const QRegularExpression shape(QStringLiteral(R"(<(path|circle|rect|line|polyline|polygon|ellipse)\b[^>]*/>)"));
    const QString text = QString::fromUtf8(svg);
    Shapes result;
    qsizetype end = -1;
    for (auto match = shape.globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        if (end < 0)
            result.head = text.left(found.capturedStart()).toUtf8();
        result.shapes.push_back(found.captured().toUtf8());
        end = found.capturedEnd();
    }
    result.tail = end < 0 ? QByteArray() : text.mid(end).toUtf8();
    return result;
}

QByteArray joined(const Shapes& parts, const std::vector<QByteArray>& shapes)
{
    QByteArray svg = parts.head;
    for (const auto& shape : shapes)
        svg += shape + '\n';
    return svg + parts.tail;
}

// The shape with a fill of the drawing's colour, whatever fill it had.
QByteArray filled(QByteArray shape)
{
    static const QRegularExpression fill(QStringLiteral(R"(\sfill="[^"]*")"));
    QString text = QString::fromUtf8(shape).remove(fill);
    text.insert(text.indexOf(QLatin1Char(' ')), QStringLiteral(" fill=\"currentColor\""));
    return text.toUtf8();
}

class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(std::string name, std::optional<AdaptiveColour> colour) : name_(std::move(name)), colour_(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage image = render(name_, colourFor(mode), (QSizeF(rect.size()) * ratio).toSize());
        painter->drawImage(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    // Qt asks with the size in device pixels already (the size in points times the scale).
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        QPixmap pixmap = QPixmap::fromImage(render(name_, colourFor(mode), size));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(name_, colour_); }
    QString key() const override { return QStringLiteral("rirazovar.systemImage"); }
    QString iconName() override { return QString::fromStdString(name_); }

private:
    QColor colourFor(QIcon::Mode mode) const
    {
        if (mode == QIcon::Disabled)
            return StudioPalette::disabledInk.resolved();
        return colour_ ? colour_->resolved() : QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    }

    std::string name_;
    std::optional<AdaptiveColour> colour_;
};

}  // namespace

std::span<const Entry> table() { return entries; }

const Entry* find(std::string_view name)
{
    const auto* found = std::lower_bound(std::begin(entries), std::end(entries), name,
                                         [](const Entry& entry, std::string_view key) { return entry.name < key; });
    return found != std::end(entries) && found->name == name ? found : nullptr;
}

std::filesystem::path folder() { return appResourcesFolder() / "assets" / "icons"; }

namespace {

// The drawing itself: the file's shapes, filled as the entry says, tinted, faded by the colour's alpha.
QImage drawn(const Entry* entry, const QColor& colour, QSize pixels)
{
    const QByteArray& source = fileText(entry->file);
    if (source.isEmpty())
        return {};
    const auto tinted = [&](const QByteArray& svg, const QColor& ink) {
        QByteArray text = svg;
        return text.replace("currentColor", ink.name(QColor::HexRgb).toUtf8());
    };

    QImage image = blank(pixels);
    const QColor opaque(colour.red(), colour.green(), colour.blue());
    const Shapes parts = shapesOf(source);
    if (entry->fill == none || parts.shapes.empty()) {
        draw(image, tinted(source, opaque));
    } else {
        const auto bodyIndex = std::min<std::size_t>(static_cast<std::size_t>(entry->body), parts.shapes.size() - 1);
        std::vector<QByteArray> bodyShapes{filled(parts.shapes[bodyIndex])};
        std::vector<QByteArray> others;
        for (std::size_t index = 0; index < parts.shapes.size(); ++index) {
            if (index != bodyIndex)
                others.push_back(parts.shapes[index]);
        }
        if (entry->fill == body) {
            bodyShapes.insert(bodyShapes.end(), others.begin(), others.end());
            draw(image, tinted(joined(parts, bodyShapes), opaque));
        } else {
            draw(image, tinted(joined(parts, bodyShapes), opaque));
            QImage cut = blank(pixels);
            draw(cut, tinted(joined(parts, others), Qt::black));
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter.drawImage(0, 0, cut);
        }
    }
    if (colour.alpha() == 255)
        return image;
    QImage faded = blank(pixels);
    QPainter painter(&faded);
    painter.setOpacity(colour.alphaF());
    painter.drawImage(0, 0, image);
    return faded;
}

}  // namespace

QImage render(std::string_view name, const QColor& colour, QSize pixels)
{
    const Entry* entry = find(name);
    if (entry == nullptr || pixels.isEmpty())
        return {};
    // Views draw their icons at every paint (a button under the pointer, each tile of a grid): each
    // drawing is made once and kept, so that a repaint parses and rasterises no SVG.
    static QCache<QString, QImage> kept(1 << 20);  // pixels
    const QString key = QStringLiteral("%1 %2 %3x%4")
                            .arg(QLatin1String(entry->name))
                            .arg(quint64(colour.rgba64()), 16, 16, QLatin1Char('0'))
                            .arg(pixels.width())
                            .arg(pixels.height());
    if (const QImage* image = kept.object(key))
        return *image;
    QImage image = drawn(entry, colour, pixels);
    if (!image.isNull())
        kept.insert(key, new QImage(image), std::max<qsizetype>(1, static_cast<qsizetype>(pixels.width()) * pixels.height()));
    return image;
}

QPixmap pixmap(std::string_view name, double points, const QColor& colour, double devicePixelRatio)
{
    const int side = static_cast<int>(std::lround(points * devicePixelRatio));
    QPixmap result = QPixmap::fromImage(render(name, colour, QSize(side, side)));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(std::string_view name, std::optional<AdaptiveColour> colour)
{
    if (find(name) == nullptr)
        return {};
    return QIcon(new SymbolIconEngine(std::string(name), colour));
}

}  // namespace rirazovar::SystemImage
