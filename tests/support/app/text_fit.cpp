#include "tests/support/app/text_fit.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "app/base/interface_language.h"
#include "app/look/studio_label.h"

namespace rirazovar::testing {

namespace {

// How far a line may reach past its room before it counts as cut: the rounding of a layout across, and
// the bit of a descender that a tight line height leaves out down.
constexpr double acrossTolerance = 1.0;
constexpr double downTolerance = 2.0;

// A line of text a widget drew, and the room it had: the widget's rectangle narrowed by the painter's clip
// at that moment (a rectangle drawText keeps its text in, a card's rounded shape), in the widget's
// coordinates.
struct DrawnText {
    QString text;
    QRectF box;
    QRectF room;
};

// Draws nothing; notes each text item with its box and its room.
class TextNotingEngine : public QPaintEngine {
public:
    TextNotingEngine() : QPaintEngine(AllFeatures) {}

    QRectF bounds;
    std::vector<DrawnText> texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    [[nodiscard]] Type type() const override { return User; }

    void drawTextItem(const QPointF& origin, const QTextItem& item) override
    {
        const QPainter* painter = this->painter();
        // A text drawn without ink (the balancing twin of a centred row) is no text a person reads.
        if (painter->opacity() <= 0 || painter->pen().style() == Qt::NoPen || painter->pen().color().alpha() == 0)
            return;
        const QString text = item.text();
        if (text.trimmed().isEmpty())
            return;
        const QTransform transform = painter->deviceTransform();
        const QRectF box = transform.mapRect(
            QRectF(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        QRectF room = bounds;
        if (painter->hasClipping())
            room &= transform.mapRect(painter->clipBoundingRect());
        texts.push_back({text, box, room});
    }

    // Everything else leaves no mark.
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
};

// A device of one widget's size and resolution, painted on by the engine above.
class TextNotingDevice : public QPaintDevice {
public:
    explicit TextNotingDevice(const QWidget& widget)
        : size_(widget.size()), dpiX_(widget.logicalDpiX()), dpiY_(widget.logicalDpiY())
    {
        engine_.bounds = QRectF(QPointF(0, 0), QSizeF(size_));
    }
    ~TextNotingDevice() override = default;
    TextNotingDevice(const TextNotingDevice&) = delete;
    TextNotingDevice& operator=(const TextNotingDevice&) = delete;

    [[nodiscard]] QPaintEngine* paintEngine() const override { return &engine_; }
    [[nodiscard]] const std::vector<DrawnText>& texts() const { return engine_.texts; }

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return static_cast<int>(std::lround(size_.width() * 25.4 / dpiX_));
        case PdmHeightMM: return static_cast<int>(std::lround(size_.height() * 25.4 / dpiY_));
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return dpiX_;
        case PdmDpiY:
        case PdmPhysicalDpiY: return dpiY_;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    int dpiX_;
    int dpiY_;
    mutable TextNotingEngine engine_;
};

// Widgets drawn by something other than the painter (a web page, a video, a scene of Qt Quick), and the
// text fields whose own text scrolls inside them by design.
bool skipped(const QWidget& widget)
{
    for (const char* kind : {"QOpenGLWidget", "QQuickWidget", "QVideoWidget", "QWebEngineView"})
        if (widget.inherits(kind))
            return true;
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget))
        return !field->text().isEmpty();
    return qobject_cast<const QTextEdit*>(&widget) != nullptr || qobject_cast<const QPlainTextEdit*>(&widget) != nullptr;
}

// Whether the widget lies inside something that draws its own pixels.
// Inside a part folded away to nothing (a closed disclosure): not shown at all, so nothing of it is cut.
bool insideFolded(const QWidget& widget, const QWidget& window)
{
    for (const QWidget* up = widget.parentWidget(); up != nullptr && up != &window; up = up->parentWidget())
        if (up->width() <= 0 || up->height() <= 0)
            return true;
    return false;
}

bool insideSkipped(const QWidget& widget, const QWidget& window)
{
    for (const QWidget* up = widget.parentWidget(); up != nullptr && up != &window; up = up->parentWidget())
        for (const char* kind : {"QOpenGLWidget", "QQuickWidget", "QVideoWidget", "QWebEngineView"})
            if (up->inherits(kind))
                return true;
    return false;
}

// The directions in which a scroll area brings what its viewport holds into view.
struct Scrolling {
    bool across = false;
    bool down = false;
};

Scrolling scrollingOf(const QWidget& widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    if (area == nullptr || area->viewport() != &widget)
        return {};
    // An area may hide its own bar and scroll by a bar of its making in its place: a shown bar of the
    // same direction among its children, its own bar's range telling what lies beyond its view.
    const auto scrolls = [area](Qt::Orientation direction, const QScrollBar* own, Qt::ScrollBarPolicy policy) {
        if (policy != Qt::ScrollBarAlwaysOff)
            return true;
        if (own->maximum() <= 0)
            return false;
        const auto bars = area->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly);
        return std::any_of(bars.begin(), bars.end(), [&](const QScrollBar* bar) {
            return bar != own && bar->orientation() == direction && bar->isVisibleTo(area);
        });
    };
    return {scrolls(Qt::Horizontal, area->horizontalScrollBar(), area->horizontalScrollBarPolicy()),
            scrolls(Qt::Vertical, area->verticalScrollBar(), area->verticalScrollBarPolicy())};
}

// A rectangle opened out without end in the directions a scroll area scrolls.
QRectF openedOut(QRectF rect, Scrolling scrolling)
{
    constexpr double far = 1e7;
    if (scrolling.across) {
        rect.setLeft(-far);
        rect.setRight(far);
    }
    if (scrolling.down) {
        rect.setTop(-far);
        rect.setBottom(far);
    }
    return rect;
}

// The part of the widget that the widgets around it leave in view, in its own coordinates; what a scroll
// area can scroll to counts as in view.
QRectF roomInView(const QWidget& widget, const QWidget& window)
{
    // Once inside a scroll area, a direction it scrolls in is open all the way up: the area brings any
    // part of what it holds into its view.
    Scrolling open = scrollingOf(widget);
    QRectF room = openedOut(QRectF(widget.rect()), open);
    QPointF offset(0, 0);  // the widget's origin in the coordinates of `up`
    const QWidget* child = &widget;
    for (const QWidget* up = widget.parentWidget(); up != nullptr && child != &window && !child->isWindow();
         child = up, up = up->parentWidget()) {
        offset += child->pos();
        const Scrolling scrolling = scrollingOf(*up);
        open.across = open.across || scrolling.across;
        open.down = open.down || scrolling.down;
        room &= openedOut(QRectF(up->rect()), open).translated(-offset);
    }
    return room;
}

bool reachesPast(const QRectF& box, const QRectF& room)
{
    if (room.isEmpty())
        return true;
    return box.left() < room.left() - acrossTolerance || box.right() > room.right() + acrossTolerance ||
           box.top() < room.top() - downTolerance || box.bottom() > room.bottom() + downTolerance;
}

// "NativeStudioView > StudioSidebar > PrintingSection > QPushButton": the widget and the last few
// around it, by class, with the object name where there is one.
QString whereIs(const QWidget& widget, const QWidget& window)
{
    QStringList names;
    for (const QWidget* at = &widget; at != nullptr && at != &window && names.size() < 4; at = at->parentWidget()) {
        QString name = QString::fromLatin1(at->metaObject()->className());
        if (!at->objectName().isEmpty())
            name += u'#' + at->objectName();
        names.prepend(name);
    }
    return names.join(QStringLiteral(" > "));
}

QString finding(const QWidget& widget, const QWidget& window, const QString& text, const QRectF& box,
                const QRectF& room)
{
    const QRectF shown = box & room;
    return QStringLiteral("%1: \"%2\" needs %3 × %4, shows %5 × %6")
        .arg(whereIs(widget, window), text)
        .arg(std::ceil(box.width()))
        .arg(std::ceil(box.height()))
        .arg(std::floor(std::max(0.0, shown.width())))
        .arg(std::floor(std::max(0.0, shown.height())));
}

// A studio label draws its lines as outlines: its widest word and the height of its lines at its width
// are its needs.
void checkStudioLabel(const StudioLabel& label, const QWidget& window, QStringList& cut)
{
    const QString text = label.plainText().simplified();
    if (text.isEmpty())
        return;
    const QSize natural = label.sizeHint();
    const double width = std::max(std::min(natural.width(), label.width()), label.minimumSizeHint().width());
    // Its lines start at the left edge unless it centres them; the start is all the ancestors' clip needs.
    const QRectF box(0, 0, width, label.heightForWidth(label.width()));
    const QRectF room = QRectF(label.rect()) & roomInView(label, window);
    if (reachesPast(box, room))
        cut << finding(label, window, text, box, room);
}

}  // namespace

void settleLayouts()
{
    // A change lays out its widget, which asks its parent to lay out again, and a window that must grow
    // hears of its new size from the platform: a few rounds reach the top, as they do before the window
    // is drawn. What the user does is not part of it.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

QStringList cutTexts(QWidget& window)
{
    settleLayouts();
    QStringList cut;
    std::vector<QWidget*> widgets{&window};
    for (QWidget* child : window.findChildren<QWidget*>())
        widgets.push_back(child);
    for (QWidget* widget : widgets) {
        // The widgets of this window, not those of its sheets and menus.
        if (widget != &window && !window.isAncestorOf(widget))
            continue;
        if (widget != &window && !widget->isVisibleTo(&window))
            continue;
        if (widget->width() <= 0 || widget->height() <= 0 || skipped(*widget) || insideSkipped(*widget, window) ||
            insideFolded(*widget, window))
            continue;
        if (const auto* label = qobject_cast<const StudioLabel*>(widget)) {
            checkStudioLabel(*label, window, cut);
            continue;
        }
        TextNotingDevice device(*widget);
        widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        const QRectF inView = roomInView(*widget, window);
        const Scrolling scrolling = scrollingOf(*widget);
        for (const DrawnText& drawn : device.texts()) {
            // A viewport's own items (a list's rows) scroll into view as the widgets it holds do.
            const QRectF room = openedOut(drawn.room, scrolling) & inView;
            if (reachesPast(drawn.box, room))
                cut << finding(*widget, window, drawn.text, drawn.box, room);
        }
    }
    cut.removeDuplicates();
    return cut;
}

QStringList paintedTexts(QWidget& widget)
{
    TextNotingDevice device(widget);
    widget.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    QStringList texts;
    for (const DrawnText& drawn : device.texts())
        texts << drawn.text;
    return texts;
}

void inEveryLanguage(const std::function<void(const QString& code)>& check)
{
    for (const AppLanguage& language : appLanguages()) {
        installInterfaceLanguage(language.code);
        check(language.code);
    }
    installInterfaceLanguage(QStringLiteral("en"));
}

}  // namespace rirazovar::testing
