#include "app/studio/canvas/poster_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <unordered_map>

#include "app/base/gui_thread.h"
#include "app/base/localized.h"
#include "app/base/shape_noun.h"
#include "app/look/appearance.h"
#include "app/look/poster_canvas_look.h"
#include "app/session/project_image_cache.h"
#include "app/session/studio_session.h"
#include "app/studio/canvas/canvas_zoom.h"
#include "app/studio/canvas/fitting_scroll_view.h"
#include "app/studio/canvas/poster_canvas_view.h"
#include "app/studio/canvas/zoom_bar.h"
#include "app/studio/drawer/photo_date_text.h"
#include "app/studio/placeholder.h"
#include "engine/composition/whole_tiles.h"
#include "engine/project/poster_settings.h"
#include "engine/project/shapes.h"

namespace rirazovar {

namespace {

double numberOr(const JSON& object, std::string_view key, double fallback)
{
    const JSON* member = object.find(key);
    const auto value = member != nullptr ? member->asDouble() : std::nullopt;
    return value.value_or(fallback);
}

// The preview as the canvas paints it fastest: opaque pixels in the screen's own format.
QImage paintable(QImage image)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

}  // namespace

PosterView::PosterView(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(&session), zoom_(new CanvasZoom(this)), scroll_(new FittingScrollView(this))
{
    setObjectName(QStringLiteral("posterView"));
    zoom_->setScroll(scroll_);
    zoomBar_ = new ZoomBar(*zoom_, this);

    QPointer<StudioSession> weak(&session);
    inputs_.tileFolder = session.store();
    inputs_.onSelect = [weak](std::optional<PosterCanvas::Slot> slot) {
        if (weak)
            weak->selectTile(slot);
    };
    inputs_.onReplace = [weak](PosterCanvas::Slot slot) {
        if (weak)
            weak->run(QStringLiteral("replace"), replacePayload(slot, weak->layout()));
    };
    inputs_.onEditText = [weak] {
        if (weak)
            weak->setEditingWording(true);
    };

    connect(&session, &StudioSession::layoutChanged, this, [this] {
        layoutChanged_ = true;
        scheduleSync();
    });
    connect(&session, &StudioSession::manifestChanged, this, [this] {
        manifestChanged_ = true;
        scheduleSync();
    });
    connect(&session, &StudioSession::settingsChanged, this, [this] {
        settingsChanged_ = true;
        scheduleSync();
    });
    for (const auto changed : {&StudioSession::selectedSlotChanged, &StudioSession::jobChanged,
                               &StudioSession::loadErrorChanged})
        connect(&session, changed, this, &PosterView::scheduleSync);
    repaintOnAppearance(this);
    sync();
}

PosterView::~PosterView() = default;

PosterCanvasView& PosterView::canvas() const { return scroll_->canvas(); }

void PosterView::scheduleSync()
{
    // What the session publishes in one turn (a reload's layout, manifest and settings) is read once.
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (syncScheduled_)
                sync();
        },
        Qt::QueuedConnection);
}

void PosterView::sync()
{
    syncScheduled_ = false;
    if (!session_)
        return;
    const StudioSession& session = *session_;
    if (layoutChanged_) {
        inputs_.canvasSize = canvasSize(session.layout());
        awaitWholeTiles();
        loadPreview();
    }
    if (layoutChanged_ || manifestChanged_)
        inputs_.tiles = tiles(session.layout(), session.manifest(), whole_);
    if (layoutChanged_ || settingsChanged_)
        canvas().setAccessibleName(canvasLabel(session.settings(), session.occasion()));
    layoutChanged_ = manifestChanged_ = settingsChanged_ = false;
    inputs_.selected = session.selectedSlot();
    inputs_.enabled = !session.job().busy;
    showContent();
    inputs_.update(*scroll_);
}

void PosterView::loadPreview()
{
    const JSON* preview = session_->layout().find("preview");
    const std::optional<std::string> key = preview != nullptr ? preview->asString() : std::nullopt;
    if (previewKnown_ && key == previewKey_)
        return;
    previewKnown_ = true;
    previewKey_ = key;
    const std::int64_t generation = ++previewGeneration_;
    const auto file = preview != nullptr ? session_->localURL(*preview) : std::nullopt;
    if (!file) {
        inputs_.image = QImage();
        return;
    }
    QPointer<PosterView> self(this);
    static_cast<void>(QtConcurrent::run([self, generation, file = *file] {
        auto read = readProjectImageFile(file);
        QImage image = read ? paintable(std::move(*read)) : QImage();
        onGuiThread(self, [generation, image = std::move(image)](PosterView& view) {
            // An older preview's answer would put an older poster over a newer one.
            if (generation != view.previewGeneration_)
                return;
            view.inputs_.image = image;
            view.showContent();
            view.inputs_.update(*view.scroll_);
        });
    }));
}

void PosterView::awaitWholeTiles()
{
    const JSON& layout = session_->layout();
    const JSON* list = layout.find("tiles");
    const auto tileList = list != nullptr ? list->asArray() : JSON::OptionalSpan<JSON>();
    whole_.assign(tileList.has_value() ? tileList->size() : 0, false);
    const std::int64_t generation = ++wholeGeneration_;
    wholeAwaited_ = true;
    QPointer<PosterView> self(this);
    static_cast<void>(QtConcurrent::run([self, generation, layout, assets = session_->assets()] {
        std::vector<bool> whole = Layout::wholeTiles(layout, assets);
        onGuiThread(self, [generation, whole = std::move(whole)](PosterView& view) {
            if (generation != view.wholeGeneration_)
                return;
            view.wholeAwaited_ = false;
            view.whole_ = whole;
            for (std::size_t slot = 0; slot < view.inputs_.tiles.size(); ++slot)
                view.inputs_.tiles[slot].whole = slot < whole.size() ? bool(whole[slot]) : true;
            view.inputs_.update(*view.scroll_);
        });
    }));
}

void PosterView::showContent()
{
    const bool unreadable = session_ && session_->loadError() && inputs_.image.isNull();
    if (unreadable) {
        if (placeholder_ == nullptr || placeholder_->detail() != *session_->loadError()) {
            delete placeholder_;
            placeholder_ = new Placeholder(ui::localized("The mosaic could not be read"), *session_->loadError(), this);
            placeholder_->setObjectName(QStringLiteral("posterUnreadable"));
        }
        placeholder_->show();
        scroll_->hide();
    } else {
        delete placeholder_;
        placeholder_ = nullptr;
        scroll_->show();
    }
    zoomBar_->raise();
    place();
}

void PosterView::place()
{
    scroll_->setGeometry(rect());
    if (placeholder_ != nullptr)
        placeholder_->setGeometry(rect());
    const QSize bar = zoomBar_->sizeHint();
    const int edge = PosterCanvasLook::barEdgeDistance;
    zoomBar_->setGeometry(QRect(QPoint(edge, height() - edge - bar.height()), bar));
}

void PosterView::resizeEvent(QResizeEvent*) { place(); }

void PosterView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), PosterCanvasLook::backdrop.resolved(Appearance::shared().isDark()));
}

// ---- What the canvas is given ----

QSizeF PosterView::canvasSize(const JSON& layout)
{
    return {numberOr(layout, "width", PosterCanvas::defaultWidth), numberOr(layout, "height", PosterCanvas::defaultHeight)};
}

std::vector<PosterCanvas::Tile> PosterView::tiles(const JSON& layout, const JSON& manifest, const std::vector<bool>& whole)
{
    std::vector<PosterCanvas::Tile> result;
    const JSON* list = layout.find("tiles");
    const auto tileList = list != nullptr ? list->asArray() : JSON::OptionalSpan<JSON>();
    if (!tileList.has_value())
        return result;

    // The first record of an id counts; a record without a text id counts under the empty id.
    std::unordered_map<std::string, const JSON*> records;
    const JSON* photos = manifest.find("photos");
    if (const auto photoList = photos != nullptr ? photos->asArray() : JSON::OptionalSpan<JSON>(); photoList.has_value())
        for (const JSON& record : *photoList) {
            const JSON* id = record.find("id");
            const auto text = id != nullptr ? id->asString() : std::nullopt;
            records.try_emplace(text.value_or(std::string()), &record);
        }

    result.reserve(tileList->size());
    for (std::size_t index = 0; index < tileList->size(); ++index) {
        const JSON& tile = (*tileList)[index];
        PosterCanvas::Tile made;
        const JSON* id = tile.find("id");
        made.id = (id != nullptr ? id->asString() : std::nullopt).value_or(std::string());
        made.rect = QRectF(numberOr(tile, "x", 0), numberOr(tile, "y", 0), numberOr(tile, "w", 0), numberOr(tile, "h", 0));
        made.whole = index < whole.size() ? bool(whole[index]) : true;
        const auto record = records.find(made.id);
        made.label = tileLabel(static_cast<std::int64_t>(index) + 1, record != records.end() ? record->second : nullptr);
        result.push_back(std::move(made));
    }
    return result;
}

QString PosterView::tileLabel(std::int64_t number, const JSON* record)
{
    const QString date = record != nullptr ? photoDateText(*record) : ui::localized("Date unknown");
    const JSON* favourite = record != nullptr ? record->find("favorite") : nullptr;
    if (favourite != nullptr && favourite->truthy())
        return ui::localized("Photo %lld, %@ · ♥ Favorite", {QString::number(number), date});
    return ui::localized("Photo %lld, %@", {QString::number(number), date});
}

QString PosterView::canvasLabel(const JSON& settings, const QString& occasion)
{
    const JSON texts = Engine::showTexts(settings);
    const JSON* name = texts.find("name");
    const auto nameText = name != nullptr ? name->asString() : std::nullopt;
    const QString title = nameText && !nameText->empty()
                              ? ui::localized("%@’s mosaic", {QString::fromStdString(*nameText)})
                              : ui::localized("The mosaic");
    QString shape;
    if (occasion.isEmpty())
        shape = ui::localized("the numeral");
    else if (const auto found = Shapes::shape(occasion.toStdString()))
        shape = localizedNoun(*found);
    else
        shape = occasion;
    return ui::localized("%@, photographs forming %@", {title, shape});
}

JSON PosterView::replacePayload(PosterCanvas::Slot slot, const JSON& layout)
{
    const JSON* id = layout.find("id");
    return JSON::object({{"slot", JSON::fromInt(slot)}, {"layout_id", id != nullptr ? *id : JSON()}});
}

}  // namespace rirazovar
