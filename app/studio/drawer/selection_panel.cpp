#include "app/studio/drawer/selection_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <unordered_set>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/plain_label.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/studio/drawer/lazy_grid.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/photo_file.h"
#include "app/studio/studio_divider.h"
#include "engine/core/json_members.h"

namespace rirazovar {

namespace {

QString count(std::size_t number) { return QString::number(number); }

QLabel* panelNote(const QString& text, const QFont& font, QWidget* parent)
{
    QLabel* label = plainLabel(text, font, parent);
    keepTextColour(*label, StudioPalette::secondaryInk);
    return label;
}

// A button that may grow narrower than its text when the drawer is narrow.
template <typename Button>
Button* shrinkable(Button* button)
{
    button->setMinimumWidth(1);
    return button;
}

// One thumbnail: a faint square under the image, both with rounded corners.
class ThumbnailCell : public QWidget {
public:
    ThumbnailCell(std::optional<std::filesystem::path> file, QWidget* parent)
        : QWidget(parent), image_(new ProjectImage(std::move(file), ProjectImage::ContentMode::fill, this))
    {
        setObjectName(QStringLiteral("thumbnail"));
        image_->setCornerRadius(SelectionPanel::thumbnailCornerRadius);
        repaintOnAppearance(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override { image_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), SelectionPanel::thumbnailCornerRadius, SelectionPanel::thumbnailCornerRadius);
        painter.fillPath(square, StudioPalette::faintFill.resolved());
    }

private:
    ProjectImage* image_;
};

QWidget* group(QWidget* button, const QString& explanation, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SelectionPanel::groupSpacing);
    button->setParent(box);
    column->addWidget(button, 0, Qt::AlignLeft);
    column->addWidget(panelNote(explanation, PlatformText::caption(), box));
    return box;
}

}  // namespace

SelectionPanel::Selected SelectionPanel::selected(const StudioSession& session)
{
    const StudioSession::PhotoIDs& selection = session.selection();
    std::unordered_set<std::string> tiles;
    for (const JSON& tile : arrayMember(session.layout(), "tiles"))
        if (auto id = stringMember(tile, "id"))
            tiles.insert(std::move(*id));
    Selected found;
    for (const JSON& photo : arrayMember(session.manifest(), "photos"))
        if (auto id = stringMember(photo, "id"); id && selection.contains(*id)) {
            if (!tiles.contains(*id))
                ++found.notYet;
            found.photos.push_back(std::move(*id));
        }
    for (const JSON& record : session.removed()) {
        const JSON* photo = record.find("photo");
        if (auto id = photo != nullptr ? stringMember(*photo, "id") : std::nullopt; id && selection.contains(*id))
            found.removed.push_back(std::move(*id));
    }
    for (const JSON& record : arrayMember(session.manifest(), "left_out"))
        if (selection.contains(stringMember(record, "id").value_or(std::string())))
            found.leftOut.push_back(record);
    return found;
}

std::vector<std::optional<std::filesystem::path>> SelectionPanel::thumbnails(const StudioSession& session,
                                                                             const Selected& selected)
{
    std::vector<std::optional<std::filesystem::path>> files;
    for (const auto* ids : {&selected.photos, &selected.removed})
        for (const std::string& id : *ids)
            files.push_back(photoFile(session.store(), PhotoFile::thumb, id));
    // A left-out photo has no thumbnail of the project's own: its file is shown (a regular file only,
    // as the project image cache reads nothing else).
    for (const JSON& record : selected.leftOut) {
        const std::string path = stringMember(record, "source_path").value_or(std::string());
        files.push_back(path.empty() ? std::nullopt : std::optional<std::filesystem::path>(path));
    }
    return files;
}

SelectionPanel::SelectionPanel(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(&session), scroll_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("selectionPanel"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(scroll_);

    for (const auto changed : {&StudioSession::selectionChanged, &StudioSession::layoutChanged,
                               &StudioSession::manifestChanged, &StudioSession::removedChanged,
                               &StudioSession::jobChanged, &StudioSession::printJobChanged})
        connect(&session, changed, this, &SelectionPanel::scheduleSync);
    sync();
}

void SelectionPanel::scheduleSync()
{
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    QMetaObject::invokeMethod(this, &SelectionPanel::sync, Qt::QueuedConnection);
}

void SelectionPanel::sync()
{
    syncScheduled_ = false;
    if (!session_)
        return;
    Selected now = selected(*session_);
    if (!built_ || now != shown_) {
        shown_ = std::move(now);
        rebuild();
    }
    updateActions();
}

void SelectionPanel::rebuild()
{
    StudioSession& session = *session_;
    const int scrolled = built_ ? scroll_->verticalScrollBar()->value() : 0;
    built_ = true;
    add_ = nullptr;
    remove_ = nullptr;
    restore_ = nullptr;
    putBack_ = nullptr;

    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("selectionContent"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    // The header: how many, and the way out.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    title_ = new StudioLabel({{ui::localizedCount("%lld photos selected", shown_.total(), {count(shown_.total())}),
                               StudioFont::studioSmallTitle(), StudioPalette::headlineInk}},
                             content_);
    title_->setObjectName(QStringLiteral("selectionTitle"));
    title_->setHeading(true);
    auto* close = new QToolButton(content_);
    close->setObjectName(QStringLiteral("deselect"));
    close->setIcon(SystemImage::icon("xmark"));
    close->setAutoRaise(true);
    close->setToolTip(ui::localized("Deselect (Esc)"));
    close->setAccessibleName(ui::localized("Deselect"));
    // Escape itself belongs to the poster canvas: a second shortcut on one key would make Qt fire neither.
    connect(close, &QToolButton::clicked, this, [this] {
        if (session_)
            session_->clearSelection();
    });
    header->addWidget(title_, 1, Qt::AlignVCenter);
    header->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // The first thumbnails.
    auto files = thumbnails(session, shown_);
    if (files.size() > shownThumbnails)
        files.resize(shownThumbnails);
    grid_ = new LazyGrid({0, thumbnailMinimumWidth}, thumbnailSpacing, content_);
    grid_->setObjectName(QStringLiteral("selectionThumbnails"));
    grid_->setCells(files.size(), [files](std::size_t index, QWidget* grid) -> QWidget* {
        return new ThumbnailCell(files[index], grid);
    });
    column->addWidget(grid_);
    if (shown_.total() > shownThumbnails) {
        auto* more = panelNote(ui::localizedCount("and %lld more", shown_.total() - shownThumbnails, {count(shown_.total() - shownThumbnails)}), PlatformText::caption(),
                          content_);
        more->setObjectName(QStringLiteral("moreSelected"));
        column->addWidget(more);
    }

    // Photos of the project: add those not in the mosaic yet, or remove them all from the project.
    if (!shown_.photos.empty()) {
        auto* counts = panelNote(ui::localized("%lld in the mosaic · %lld not yet",
                                          {count(shown_.photos.size() - shown_.notYet), count(shown_.notYet)}),
                            PlatformText::callout(), content_);
        counts->setObjectName(QStringLiteral("mosaicCounts"));
        column->addWidget(counts);
        column->addWidget(new StudioDivider(content_));
        if (shown_.notYet >= 1) {
            add_ = shrinkable(new StudioFilledButton(ui::localizedCount("Add %lld photos to the mosaic", shown_.notYet, {count(shown_.notYet)})));
            add_->setObjectName(QStringLiteral("addToMosaic"));
            // The session keeps only the project's photos that no tile shows.
            connect(add_, &QAbstractButton::clicked, this, [this] {
                if (session_)
                    session_->addPhotos(session_->selection());
            });
            auto* section = group(add_, ui::localized("Each takes the place of a photo the mosaic misses least. Photos you "
                                                      "chose stay; nothing else moves."),
                                  content_);
            section->setObjectName(QStringLiteral("addSection"));
            column->addWidget(section);
        }
        remove_ = shrinkable(new QPushButton(SystemImage::icon("trash"), ui::localizedCount("Remove %lld photos", shown_.photos.size(), {count(shown_.photos.size())})));
        remove_->setObjectName(QStringLiteral("removeSelected"));
        remove_->setToolTip(ui::localized("Delete (Del)"));
        // The selection goes first, so the drawer changes at once rather than when the removal ends.
        connect(remove_, &QAbstractButton::clicked, this, [this] {
            if (!session_)
                return;
            const Selected now = selected(*session_);
            const StudioSession::PhotoIDs photos(now.photos.begin(), now.photos.end());
            if (photos.empty())
                return;
            session_->clearSelection();
            session_->removePhotos(photos);
        });
        auto* section = group(remove_, ui::localized("They leave this poster’s photos; a tile they filled gets the best unused "
                                                     "photo. Apple Photos stays untouched. Undo brings them back; they are also "
                                                     "under Removed."),
                              content_);
        section->setObjectName(QStringLiteral("removeSection"));
        column->addWidget(section);
    }

    // Removed photos come back as choices.
    if (!shown_.removed.empty()) {
        column->addWidget(new StudioDivider(content_));
        restore_ = shrinkable(new StudioFilledButton(ui::localizedCount("Restore %lld photos", shown_.removed.size(), {count(shown_.removed.size())})));
        restore_->setObjectName(QStringLiteral("restoreSelected"));
        connect(restore_, &QAbstractButton::clicked, this, [this] {
            if (!session_)
                return;
            const Selected now = selected(*session_);
            session_->restorePhotos(StudioSession::PhotoIDs(now.removed.begin(), now.removed.end()));
        });
        auto* section = group(restore_, ui::localized("They come back as choices for the mosaic; the mosaic stays as it is."),
                              content_);
        section->setObjectName(QStringLiteral("restoreSection"));
        column->addWidget(section);
    }

    // Photos left out of the pool go back among the choices.
    if (!shown_.leftOut.empty()) {
        column->addWidget(new StudioDivider(content_));
        putBack_ = shrinkable(new StudioFilledButton(ui::localizedCount("Put %lld photos back", shown_.leftOut.size(), {count(shown_.leftOut.size())})));
        putBack_->setObjectName(QStringLiteral("putBackSelected"));
        connect(putBack_, &QAbstractButton::clicked, this, [this] {
            if (!session_)
                return;
            StudioSession::PhotoIDs ids;
            for (const JSON& record : selected(*session_).leftOut)
                if (auto id = stringMember(record, "id"))
                    ids.insert(std::move(*id));
            session_->putBack(ids);
        });
        auto* section = group(putBack_, ui::localized("They join the choices, ready to add to the mosaic."), content_);
        section->setObjectName(QStringLiteral("putBackSection"));
        column->addWidget(section);
    }
    column->addStretch(1);

    scroll_->setWidget(content_);
    if (scrolled > 0) {
        // The new content is laid out before the scroll bar knows its range again.
        QPointer<QScrollArea> scroll(scroll_);
        QMetaObject::invokeMethod(
            this, [scroll, scrolled] { if (scroll) scroll->verticalScrollBar()->setValue(scrolled); }, Qt::QueuedConnection);
    }
}

void SelectionPanel::updateActions()
{
    const bool editable = session_->canEdit();
    if (add_)
        add_->setEnabled(editable && !session_->job().busy);
    if (restore_)
        restore_->setEnabled(editable);
    if (putBack_)
        putBack_->setEnabled(editable);
}

}  // namespace rirazovar
