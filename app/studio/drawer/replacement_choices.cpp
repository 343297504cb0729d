#include "app/studio/drawer/replacement_choices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/base/qt_text.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/system_images.h"
#include "app/session/photo_documents.h"
#include "app/session/studio_session.h"
#include "app/studio/drawer/corner_pin.h"
#include "app/studio/drawer/favorite_badge.h"
#include "app/studio/drawer/photo_date_text.h"
#include "app/studio/drawer/project_image.h"
#include "engine/core/json_members.h"
#include "engine/core/subject.h"

namespace rirazovar {

namespace {

constexpr int groupSpacing = 8;

// A button of the desktop's look whose text fills the drawer's width; a text longer than the drawer is
// cut rather than widening it.
QPushButton* wideButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

}  // namespace

QString removeWording(const StudioSession& session)
{
    if (const auto subject = Subject::fromManifest(session.manifest()); subject && subject->isAlbum())
        return ui::localized("Doesn’t belong here? Remove from project");
    return ui::localized("Not %@? Remove from project", {session.displayName()});
}

ChoicePage choicePageOf(std::int64_t page, std::size_t candidates)
{
    if (candidates == 0)
        return {};
    const auto count = static_cast<std::int64_t>(candidates);
    const std::int64_t first = static_cast<std::int64_t>(choicesPerPage) * page;
    const auto start = static_cast<std::size_t>(((first % count) + count) % count);
    return {start, std::min(choicesPerPage, candidates - start)};
}

// ---- RemoveLink ----

RemoveLink::RemoveLink(StudioSession& session, QWidget* parent) : StudioLink(QString(), parent), session_(&session)
{
    setObjectName(QStringLiteral("removePhoto"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!session_)
            return;
        if (const auto focused = session_->focusedPhotoID())
            session_->removePhoto(*focused);
    });
    sync();
}

void RemoveLink::sync()
{
    if (!session_)
        return;
    setEnabled(session_->canEdit());
    const QString wording = removeWording(*session_);
    if (wording == text())
        return;
    setText(wording);
    setAccessibleName(wording);
    updateGeometry();
}

QSize RemoveLink::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double text = std::ceil(metrics.horizontalAdvance(this->text()));
    return {iconSize + iconGap + static_cast<int>(text) + 2, std::max(iconSize, fontMetrics().height()) + 1};
}

QSize RemoveLink::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    const double ellipsis = std::ceil(metrics.horizontalAdvance(QStringLiteral("…")));
    return {iconSize + iconGap + static_cast<int>(ellipsis) + 2, sizeHint().height()};
}

void RemoveLink::paintEvent(QPaintEvent*)
{
    const auto look = lookFor(state());
    const QColor colour = look.colour.resolved();
    QPainter painter(this);
    painter.setOpacity(look.opacity);
    const QPixmap trash = SystemImage::pixmap("trash", iconSize, colour, devicePixelRatioF());
    painter.drawPixmap(QPointF(1, (height() - iconSize) / 2.0), trash);
    QFont font = this->font();
    font.setUnderline(look.underlined);
    painter.setFont(font);
    painter.setPen(colour);
    const QRectF area = QRectF(rect()).adjusted(1 + iconSize + iconGap, 0, -1, 0);
    // Cut only when the text is wider than the room (its width has fractions of a pixel).
    const QFontMetricsF metrics(font);
    const QString shown = metrics.horizontalAdvance(text()) <= area.width() + 0.5
                              ? text()
                              : metrics.elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    paintKeyboardFocus(painter, *this, QRectF(rect()).adjusted(-1, -1, 1, 1), 3);
}

// ---- ChoiceButton ----

ChoiceButton::ChoiceButton(StudioSession& session, const JSON& candidate, QWidget* parent)
    : ThumbnailButton(session.store(), stringMember(candidate, "id").value_or(std::string()), parent),
      session_(&session),
      favorite_(candidate.find("favorite") != nullptr && candidate.find("favorite")->truthy())
{
    setObjectName(QStringLiteral("choice"));
    if (favorite_)
        new FavoriteBadge(&image());
    const QString date = photoDateText(candidate);
    setToolTip(favorite_ ? ui::localized("Use the favorite photograph from %@", {date})
                         : ui::localized("Use the photograph from %@", {date}));
    setAccessibleName(favorite_ ? ui::localized("Use favorite photograph from %@", {date})
                                : ui::localized("Use photograph from %@", {date}));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (session_)
            session_->replaceSelectedTile(photoID());
    });
}

// ---- TileActions ----

TileActions::TileActions(StudioSession& session, QWidget* parent)
    : QWidget(parent),
      session_(&session),
      swap_(wideButton(ui::localized("Swap for the best unused photo"), this)),
      file_(wideButton(ui::localized("Use a photo from a file…"), this)),
      remove_(new RemoveLink(session, this))
{
    setObjectName(QStringLiteral("tileActions"));
    swap_->setObjectName(QStringLiteral("swapBestUnused"));
    swap_->setToolTip(ui::localized("An unused photograph, Favorites first. Only this tile changes; Undo brings it back."));
    file_->setObjectName(QStringLiteral("useFile"));
    remove_->setToolTip(ui::localized("Removes this photo from the project only. Apple Photos stays untouched."));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(groupSpacing);
    column->addWidget(swap_);
    column->addWidget(file_);
    column->addWidget(remove_, 0, Qt::AlignLeft);

    // Without a photo the engine chooses one for the tile.
    connect(swap_, &QAbstractButton::clicked, this, [this] {
        if (session_)
            session_->replaceSelectedTile(std::nullopt);
    });
    connect(file_, &QAbstractButton::clicked, this, [this] {
        if (session_)
            session_->chooseFileForSelectedTile();
    });
    sync();
}

void TileActions::sync()
{
    if (!session_)
        return;
    const bool editable = session_->canEdit();
    swap_->setEnabled(editable);
    file_->setEnabled(editable);
    remove_->sync();
}

// ---- UploadPlacement ----

UploadPlacement::UploadPlacement(StudioSession& session, QWidget* parent)
    : QWidget(parent),
      session_(&session),
      choose_(new StudioFilledButton(ui::localized("Choose directly on the mosaic"), this)),
      placement_(wideButton(ui::localized("Keep for later"), this)),
      previous_(new QPushButton(ui::localized("← Previous"), this)),
      next_(new QPushButton(ui::localized("Next →"), this)),
      note_(new QLabel(ui::localized("Your full-resolution file stays saved, including when you skip it or swap it out later."),
                       this))
{
    setObjectName(QStringLiteral("uploadPlacement"));
    choose_->setObjectName(QStringLiteral("chooseOnMosaic"));
    // The large control size: a taller button than the desktop's default.
    choose_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    choose_->setMinimumHeight(std::max(choose_->sizeHint().height(), 30));
    placement_->setObjectName(QStringLiteral("placement"));
    previous_->setObjectName(QStringLiteral("previousUpload"));
    next_->setObjectName(QStringLiteral("nextUpload"));
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setFont(PlatformText::callout());
    keepTextColour(*note_, StudioPalette::secondaryInk);

    auto* steps = new QHBoxLayout;
    steps->setContentsMargins(0, 0, 0, 0);
    steps->addWidget(previous_);
    steps->addStretch(1);
    steps->addWidget(next_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(groupSpacing);
    column->addWidget(choose_);
    column->addWidget(placement_);
    column->addLayout(steps);
    column->addWidget(note_);

    connect(choose_, &QAbstractButton::clicked, this, [this] {
        if (!session_)
            return;
        if (const auto upload = session_->focusedPhotoID())
            session_->beginSwap(*upload);
    });
    connect(placement_, &QAbstractButton::clicked, this, [this] {
        if (session_)
            session_->stageReviewedPhoto(placementStatus_);
    });
    // Stepping stays possible while an edit runs; the session then leaves the review where it is.
    connect(previous_, &QAbstractButton::clicked, this, [this] {
        if (session_)
            session_->stepReview(-1);
    });
    connect(next_, &QAbstractButton::clicked, this, [this] {
        if (session_)
            session_->stepReview(1);
    });
}

void UploadPlacement::sync(const JSON& record)
{
    if (!session_)
        return;
    const bool later = stringMember(record, "upload_status") == "later";
    placementStatus_ = later ? "staged" : "later";
    placement_->setText(later ? ui::localized("Move to To review") : ui::localized("Keep for later"));
    const bool editable = session_->canEdit();
    choose_->setEnabled(editable);
    placement_->setEnabled(editable);
}

// ---- RemoveButton ----

RemoveButton::RemoveButton(StudioSession& session, std::string id, QWidget* thumbnail)
    : QAbstractButton(thumbnail), session_(&session), id_(std::move(id))
{
    setObjectName(QStringLiteral("removeButton"));
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (session_)
            session_->removePhoto(id_);
    });
    for (const auto changed : {&StudioSession::jobChanged, &StudioSession::printJobChanged,
                               &StudioSession::manifestChanged, &StudioSession::settingsChanged})
        connect(&session, changed, this, &RemoveButton::sync);
    repaintOnAppearance(this);
    new CornerPin(*this);
    sync();
}

void RemoveButton::sync()
{
    if (!session_)
        return;
    setEnabled(session_->canEdit());
    // The wording holds the poster's name: a text of the user's, shown as written.
    setToolTip(plainToolTip(removeWording(*session_)));
    const JSON* record = session::manifestPhoto(session_->manifest(), id_);
    const auto filename = record != nullptr ? stringMember(*record, "filename") : std::nullopt;
    setAccessibleName(ui::localized("Remove %@ from project", {filename ? qtext(*filename) : ui::localized("photo")}));
}

void RemoveButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.7);
    const QRectF discRect(margin, margin, side - 2 * margin, side - 2 * margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc.resolved());
    painter.drawEllipse(discRect);
    const QPixmap image = SystemImage::pixmap("trash", trashSize, trash.resolved(), devicePixelRatioF());
    painter.drawPixmap(QPointF(margin + discPadding, margin + discPadding), image);
    paintKeyboardFocus(painter, *this, discRect, discRect.width() / 2);
}

}  // namespace rirazovar
