#include "app/studio/canvas/poster_canvas_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <cstdint>
#include <vector>

#include "app/base/localized.h"
#include "app/studio/canvas/poster_canvas_view.h"

namespace rirazovar {

namespace {

using Slot = PosterCanvas::Slot;
constexpr Slot textElement = -1;

// One button: a tile's, or (slot -1) the text bands'.
class TileElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TileElement(PosterCanvasView& canvas, Slot slot, QString label) : canvas_(&canvas), slot_(slot), label_(std::move(label)) {}

    [[nodiscard]] bool isValid() const override { return !canvas_.isNull(); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override
    {
        return canvas_ ? canvas_->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return canvas_ ? QAccessible::queryAccessibleInterface(canvas_.data()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? label_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override
    {
        if (!canvas_)
            return {};
        const QRectF view = slot_ == textElement ? canvas_->textBands()[0] : canvas_->viewRect(slot_);
        const QRect local = canvas_->widgetRect(view).toAlignedRect();
        return {canvas_->mapToGlobal(local.topLeft()), local.size()};
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Button; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        if (canvas_ && !canvas_->rect().intersects(canvas_->widgetRect(
                           slot_ == textElement ? canvas_->textBands()[0] : canvas_->viewRect(slot_)).toAlignedRect()))
            state.offscreen = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !canvas_)
            return;
        if (slot_ == textElement)
            canvas_->onEditText();
        else
            canvas_->onSelect(slot_);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

    [[nodiscard]] Slot slot() const { return slot_; }

private:
    QPointer<PosterCanvasView> canvas_;
    Slot slot_;
    QString label_;
};

class CanvasAccessible : public QAccessibleWidget {
public:
    explicit CanvasAccessible(PosterCanvasView& canvas) : QAccessibleWidget(&canvas, QAccessible::Grouping) {}
    ~CanvasAccessible() override { release(); }

    [[nodiscard]] int childCount() const override
    {
        renew();
        return static_cast<int>(children_.size());
    }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        renew();
        if (index < 0 || index >= static_cast<int>(children_.size()))
            return nullptr;
        return QAccessible::accessibleInterface(children_[static_cast<std::size_t>(index)]);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        renew();
        for (std::size_t index = 0; index < children_.size(); ++index)
            if (QAccessible::accessibleInterface(children_[index]) == child)
                return static_cast<int>(index);
        return -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override
    {
        auto* view = canvas();
        if (view == nullptr)
            return nullptr;
        const QPointF point = view->viewPoint(view->mapFromGlobal(QPoint(x, y)));
        if (const auto slot = view->tileIndex(point))
            return child(static_cast<int>(*slot) + 1);
        if (view->inTextBand(point))
            return child(0);
        return nullptr;
    }

private:
    [[nodiscard]] PosterCanvasView* canvas() const { return static_cast<PosterCanvasView*>(widget()); }

    // The buttons of the tiles and the fitted size as they are now, made again after a change of either.
    void renew() const
    {
        auto* view = canvas();
        if (view == nullptr || generation_ == view->accessibilityGeneration())
            return;
        release();
        generation_ = view->accessibilityGeneration();
        const auto& tiles = view->tiles();
        children_.reserve(tiles.size() + 1);
        children_.push_back(QAccessible::registerAccessibleInterface(
            new TileElement(*view, textElement, ui::localized("Click to change the name or the caption"))));
        for (std::size_t slot = 0; slot < tiles.size(); ++slot)
            children_.push_back(QAccessible::registerAccessibleInterface(
                new TileElement(*view, static_cast<Slot>(slot), tiles[slot].label)));
    }
    void release() const
    {
        for (const QAccessible::Id id : children_)
            QAccessible::deleteAccessibleInterface(id);
        children_.clear();
    }

    mutable std::vector<QAccessible::Id> children_;
    mutable std::int64_t generation_ = -1;
};

QAccessibleInterface* canvasAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("rirazovar::PosterCanvasView") && object != nullptr && object->isWidgetType())
        return new CanvasAccessible(*static_cast<PosterCanvasView*>(object));
    return nullptr;
}

}  // namespace

void installPosterCanvasAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(canvasAccessible);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace rirazovar
