#include "app/studio/drawer/replacement_drawer.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/look/appearance.h"
#include "app/look/plain_label.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/system_images.h"
#include "app/session/photo_documents.h"
#include "app/studio/drawer/lazy_grid.h"
#include "app/studio/drawer/photo_date_text.h"
#include "app/studio/drawer/photo_quality_note.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/drawer/replacement_choices.h"
#include "app/studio/drawer/selection_panel.h"
#include "app/studio/drawer/suggestions_model.h"
#include "app/studio/drawer/suggestions_section.h"
#include "app/studio/photo_file.h"
#include "app/studio/placeholder.h"
#include "app/studio/studio_divider.h"
#include "engine/core/json_members.h"
#include "engine/core/photo_id.h"

namespace rirazovar {

namespace {

QLabel* note(const QString& text, QWidget* parent, bool wrap = true)
{
    // Texts of documents (file names, dates) are never read as rich text.
    QLabel* label = plainLabel(text, PlatformText::callout(), parent);
    label->setWordWrap(wrap);
    keepTextColour(*label, StudioPalette::secondaryInk);
    return label;
}

QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

bool truthyMember(const JSON& record, std::string_view key)
{
    const JSON* member = record.find(key);
    return member != nullptr && member->truthy();
}

QString number(std::int64_t value) { return QString::number(value); }

// The warning sign before the crop check, in the desktop's orange of the appearance in use.
class WarningSign : public QWidget {
public:
    explicit WarningSign(int side, QWidget* parent) : QWidget(parent), side_(side)
    {
        setFixedSize(side, side);
        repaintOnAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, SystemImage::pixmap("exclamationmark.triangle", side_,
                                                     ReplacementDrawer::warning.resolved(), devicePixelRatioF()));
    }

private:
    int side_;
};

}  // namespace

// The photo's title on one line in the studio serif, cut with an ellipsis when the drawer is narrower;
// the whole title is then its tooltip.
class ReplacementDrawer::Title : public QWidget {
public:
    explicit Title(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("drawerTitle"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repaintOnAppearance(this);
    }

    [[nodiscard]] const QString& text() const { return text_; }
    void setText(const QString& text)
    {
        if (text == text_)
            return;
        text_ = text;
        setAccessibleName(text);
        fit();
        updateGeometry();
        update();
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const StudioFont& font = StudioFont::studioSmallTitle();
        return {static_cast<int>(std::ceil(font.outline(text_).advance)), lineHeight()};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, lineHeight()}; }

protected:
    void resizeEvent(QResizeEvent*) override { fit(); }
    void paintEvent(QPaintEvent*) override
    {
        const StudioFont& font = StudioFont::studioSmallTitle();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double baseline = (height() + font.ascent() - font.descent()) / 2;
        painter.fillPath(path_.translated(0, baseline), StudioPalette::headlineInk.resolved());
    }

private:
    [[nodiscard]] static int lineHeight()
    {
        const StudioFont& font = StudioFont::studioSmallTitle();
        return static_cast<int>(std::ceil(font.ascent() + font.descent()));
    }

    // The outline for the width: the whole title, or as many characters as fit before "…".
    void fit()
    {
        const StudioFont& font = StudioFont::studioSmallTitle();
        const double room = width();
        StudioFont::Outline whole = font.outline(text_);
        if (whole.advance <= room || text_.isEmpty()) {
            path_ = whole.path;
            setToolTip(QString());
            return;
        }
        std::vector<qsizetype> breaks;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_);
        for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text_.size(); at = finder.toNextBoundary())
            breaks.push_back(at);
        const QString ellipsis = QStringLiteral("…");
        path_ = font.outline(ellipsis).path;
        // The longest beginning that fits with the ellipsis after it.
        std::size_t low = 0, high = breaks.size();
        while (low < high) {
            const std::size_t middle = (low + high + 1) / 2;
            if (font.outline(text_.left(breaks[middle - 1]) + ellipsis).advance <= room)
                low = middle;
            else
                high = middle - 1;
        }
        if (low > 0)
            path_ = font.outline(text_.left(breaks[low - 1]) + ellipsis).path;
        setToolTip(plainToolTip(text_));
    }

    QString text_;
    QPainterPath path_;
};

ReplacementDrawer::Form ReplacementDrawer::formFor(const StudioSession& session)
{
    if (session.showsSelectionPanel())
        return Form::selectionPanel;
    const auto record = focusedRecord(session);
    if (!record)
        return Form::placeholder;
    if (session.selectedSlot())
        return Form::tile;
    return stringMember(*record, "source_kind") == "upload" ? Form::upload : Form::review;
}

std::optional<JSON> ReplacementDrawer::focusedRecord(const StudioSession& session)
{
    const auto focused = session.focusedPhotoID();
    if (!focused)
        return std::nullopt;
    const JSON* record = session::manifestPhoto(session.manifest(), *focused);
    return record != nullptr ? std::optional<JSON>(*record) : std::nullopt;
}

ReplacementDrawer::ReplacementDrawer(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(&session), suggestions_(new SuggestionsModel(this))
{
    setObjectName(QStringLiteral("replacementDrawer"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    placeholder_ = new Placeholder(ui::localized("No photo selected"), ui::localized("Click a photograph in the mosaic."), this);
    placeholder_->setObjectName(QStringLiteral("noPhoto"));
    stack_->addWidget(placeholder_);
    buildPhotoView();
    stack_->addWidget(photoView_);

    for (const auto changed :
         {&StudioSession::selectedSlotChanged, &StudioSession::reviewingIDChanged, &StudioSession::selectionChanged,
          &StudioSession::manifestChanged, &StudioSession::layoutChanged, &StudioSession::jobChanged,
          &StudioSession::printJobChanged, &StudioSession::settingsChanged})
        connect(&session, changed, this, &ReplacementDrawer::scheduleSync);
    sync();
}

ReplacementDrawer::~ReplacementDrawer()
{
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
}

void ReplacementDrawer::buildPhotoView()
{
    StudioSession& session = *session_;
    photoView_ = new QScrollArea(this);
    photoView_->setObjectName(QStringLiteral("photoView"));
    photoView_->setWidgetResizable(true);
    photoView_->setFrameShape(QFrame::NoFrame);
    photoView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    photoView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    photoView_->viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("photoContent"));
    auto* parts = new QVBoxLayout(content);
    parts->setContentsMargins(padding, padding, padding, padding);
    parts->setSpacing(spacing);

    // The header: the title and the way out.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    title_ = new Title(content);
    close_ = new QToolButton(content);
    close_->setObjectName(QStringLiteral("closeDrawer"));
    close_->setIcon(SystemImage::icon("xmark"));
    close_->setAutoRaise(true);
    close_->setToolTip(ui::localized("Close (Esc)"));
    close_->setAccessibleName(ui::localized("Close"));
    // The window's one Escape shortcut while a photo shows (hidden, the button takes no key). The
    // poster canvas handles Escape in its own key handling: two shortcuts on one key fire neither.
    close_->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close_, &QToolButton::clicked, this, [this] {
        if (session_)
            session_->clearSelection();
    });
    header->addWidget(title_, 1, Qt::AlignVCenter);
    header->addWidget(close_, 0, Qt::AlignVCenter);
    parts->addLayout(header);

    // The details: the picture, its caption, its quality, the crop check and the crop toggle.
    auto* details = new QWidget(content);
    auto* detailLines = column(details, detailSpacing);
    image_ = new ProjectImage(std::nullopt, ProjectImage::ContentMode::fit, details);
    image_->setObjectName(QStringLiteral("drawerImage"));
    image_->setFixedHeight(imageHeight);
    image_->setCornerRadius(imageCornerRadius);
    detailLines->addWidget(image_);
    auto* caption = new QHBoxLayout;
    caption->setContentsMargins(0, 0, 0, 0);
    captionLeft_ = note(QString(), details, false);
    captionLeft_->setObjectName(QStringLiteral("captionLeft"));
    captionRight_ = note(QString(), details, false);
    captionRight_->setObjectName(QStringLiteral("captionRight"));
    caption->addWidget(captionLeft_);
    caption->addStretch(1);
    caption->addWidget(captionRight_);
    detailLines->addLayout(caption);
    quality_ = note(QString(), details);
    quality_->setObjectName(QStringLiteral("qualityNote"));
    detailLines->addWidget(quality_);
    cropCheck_ = new QWidget(details);
    cropCheck_->setObjectName(QStringLiteral("cropCheck"));
    auto* check = new QHBoxLayout(cropCheck_);
    check->setContentsMargins(0, 0, 0, 0);
    check->setSpacing(5);
    cropCheckText_ = note(QString(), cropCheck_);
    keepTextColour(*cropCheckText_, warning);
    check->addWidget(new WarningSign(QFontMetrics(PlatformText::callout()).height(), cropCheck_), 0, Qt::AlignTop);
    check->addWidget(cropCheckText_, 1);
    detailLines->addWidget(cropCheck_);
    cropToggle_ = new StudioLink(QString(), details);
    cropToggle_->setObjectName(QStringLiteral("cropToggle"));
    cropToggle_->setFont(PlatformText::callout());
    connect(cropToggle_, &QAbstractButton::clicked, this, [this] { setShowFull(!showFull_); });
    detailLines->addWidget(cropToggle_, 0, Qt::AlignLeft);
    parts->addWidget(details);

    // A tile: its choices, then its actions.
    tileSection_ = new QWidget(content);
    tileSection_->setObjectName(QStringLiteral("tileSection"));
    auto* tileParts = column(tileSection_, spacing);
    auto* choices = new QWidget(tileSection_);
    auto* choiceLines = column(choices, groupSpacing);
    auto* replaceWith = new QLabel(ui::localized("Replace with"), choices);
    replaceWith->setTextFormat(Qt::PlainText);
    replaceWith->setFont(PlatformText::headline());
    keepTextColour(*replaceWith, StudioPalette::primaryLabel);
    choiceLines->addWidget(replaceWith);
    noChoices_ = note(ui::localized("Add more photos (Photo collection) for choices here."), choices);
    noChoices_->setObjectName(QStringLiteral("noChoices"));
    choiceLines->addWidget(noChoices_);
    grid_ = new LazyGrid({choiceColumns, choiceMinimumWidth}, choiceSpacing, choices);
    grid_->setObjectName(QStringLiteral("choices"));
    choiceLines->addWidget(grid_);
    otherChoices_ = new StudioLink(ui::localized("Show other choices"), choices);
    otherChoices_->setObjectName(QStringLiteral("otherChoices"));
    connect(otherChoices_, &QAbstractButton::clicked, this, &ReplacementDrawer::showOtherChoices);
    choiceLines->addWidget(otherChoices_, 0, Qt::AlignLeft);
    tileParts->addWidget(choices);
    tileParts->addWidget(new StudioDivider(tileSection_));
    tileActions_ = new TileActions(session, tileSection_);
    tileParts->addWidget(tileActions_);
    parts->addWidget(tileSection_);

    // A photo under review that lies in no tile: only its removal.
    reviewSection_ = new QWidget(content);
    reviewSection_->setObjectName(QStringLiteral("reviewSection"));
    auto* reviewLines = column(reviewSection_, groupSpacing);
    reviewLines->addWidget(
        note(ui::localized("This photograph is available as a replacement. Choose a tile in the mosaic first."), reviewSection_));
    reviewRemove_ = new RemoveLink(session, reviewSection_);
    reviewLines->addWidget(reviewRemove_, 0, Qt::AlignLeft);
    parts->addWidget(reviewSection_);

    // A friend's upload: its placement.
    uploadSection_ = new QWidget(content);
    uploadSection_->setObjectName(QStringLiteral("uploadSection"));
    auto* uploadParts = column(uploadSection_, spacing);
    placement_ = new UploadPlacement(session, uploadSection_);
    uploadParts->addWidget(placement_);
    uploadParts->addWidget(new StudioDivider(uploadSection_));
    suggestionsSection_ = new SuggestionsSection(session, *suggestions_, std::string(), uploadSection_);
    uploadParts->addWidget(suggestionsSection_);
    parts->addWidget(uploadSection_);

    parts->addStretch(1);
    photoView_->setWidget(content);
}

void ReplacementDrawer::setShowFull(bool full)
{
    if (full == showFull_)
        return;
    showFull_ = full;
    sync();
}

void ReplacementDrawer::showOtherChoices()
{
    ++choicePage_;
    sync();
}

QString ReplacementDrawer::title() const { return title_->text(); }
QString ReplacementDrawer::captionLeft() const { return captionLeft_->text(); }
QString ReplacementDrawer::captionRight() const { return captionRight_->text(); }

void ReplacementDrawer::scheduleSync()
{
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    QMetaObject::invokeMethod(this, &ReplacementDrawer::sync, Qt::QueuedConnection);
}

void ReplacementDrawer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The photo view's task starts when it is shown.
    if (!event->spontaneous())
        sync();
}

void ReplacementDrawer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        runSuggestionsTask(std::nullopt, {});
}

void ReplacementDrawer::sync()
{
    syncScheduled_ = false;
    if (!session_)
        return;
    form_ = formFor(*session_);

    if (form_ == Form::selectionPanel) {
        if (!panel_) {
            panel_ = new SelectionPanel(*session_, this);
            stack_->addWidget(panel_);
        }
        stack_->setCurrentWidget(panel_);
    } else if (panel_) {
        // The panel is made for each multiple selection; its button may be what led here.
        stack_->removeWidget(panel_);
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
    if (form_ == Form::selectionPanel || form_ == Form::placeholder) {
        if (form_ == Form::placeholder)
            stack_->setCurrentWidget(placeholder_);
        runSuggestionsTask(std::nullopt, {});
        return;
    }

    const JSON record = *focusedRecord(*session_);
    const std::string id = *session_->focusedPhotoID();
    // Another photo: its mosaic crop and the first page of choices.
    if (seenPhoto_ && *seenPhoto_ != id) {
        showFull_ = false;
        choicePage_ = 0;
    }
    seenPhoto_ = id;
    showPhoto(form_, record);
    stack_->setCurrentWidget(photoView_);
    const QString key = QString::fromStdString(id) + ':' + QString::fromStdString(session::layoutIDText(session_->layout())) +
                        ':' + (form_ == Form::upload ? QStringLiteral("true") : QStringLiteral("false"));
    runSuggestionsTask(key, id);
}

void ReplacementDrawer::showPhoto(Form form, const JSON& record)
{
    StudioSession& session = *session_;
    const bool upload = form == Form::upload;
    const bool tile = form == Form::tile;
    const std::string id = photoID(record);
    const QString date = photoDateText(record);

    const auto filename = stringMember(record, "filename");
    title_->setText(upload ? (filename ? QString::fromStdString(*filename) : ui::localized("Friend’s photo")) : date);

    const bool full = showFull_ || upload;
    image_->setFile(photoFile(session.store(), full ? PhotoFile::preview : PhotoFile::tile, id));
    if (tile) {
        const auto tiles = static_cast<std::int64_t>(arrayMember(session.layout(), "tiles").size());
        captionLeft_->setText(ui::localized("Photo %lld of %lld", {number(*session.selectedSlot() + 1), number(tiles)}));
    } else {
        captionLeft_->setText(date);
    }
    if (full) {
        captionRight_->setText(ui::localized("%lld × %lld preview", {number(integerMember(record, "preview_width").value_or(0)),
                                                                     number(integerMember(record, "preview_height").value_or(0))}));
    } else {
        captionRight_->setText(truthyMember(record, "favorite") ? ui::localized("♥ Favorite · mosaic crop")
                                                                : ui::localized("Vizuvo crop"));
    }
    const auto quality = photoQualityNote(record);
    quality_->setText(quality.value_or(QString()));
    quality_->setVisible(quality.has_value());
    const bool checkCrop = truthyMember(record, "crop_needs_review");
    if (checkCrop)
        cropCheckText_->setText(stringMember(record, "source_kind") == "upload"
                                    ? ui::localized("Check this crop: photos from files start with a centered crop.")
                                    : ui::localized("Check this crop: the face metadata did not match this preview."));
    cropCheck_->setVisible(checkCrop);
    cropToggle_->setText(showFull_ ? ui::localized("View mosaic crop") : ui::localized("View full photograph"));
    cropToggle_->updateGeometry();
    cropToggle_->setVisible(tile);

    tileSection_->setVisible(tile);
    reviewSection_->setVisible(form == Form::review);
    uploadSection_->setVisible(upload);
    if (tile) {
        showChoices();
        tileActions_->sync();
    } else if (form == Form::review) {
        reviewRemove_->sync();
    } else {
        placement_->sync(record);
        suggestionsSection_->setIncoming(id);
    }
}

void ReplacementDrawer::showChoices()
{
    StudioSession& session = *session_;
    const std::vector<JSON> candidates = session.replacementCandidates();
    const ChoicePage page = choicePageOf(choicePage_, candidates.size());
    const auto first = candidates.begin() + static_cast<std::ptrdiff_t>(page.start);
    std::vector<JSON> onPage(first, first + static_cast<std::ptrdiff_t>(page.count));
    noChoices_->setVisible(onPage.empty());
    grid_->setVisible(!onPage.empty());
    otherChoices_->setVisible(candidates.size() >= otherChoicesFrom);
    if (onPage != shownChoices_) {
        shownChoices_ = std::move(onPage);
        QPointer<StudioSession> owner(session_);
        grid_->setCells(shownChoices_.size(), [owner, shown = shownChoices_](std::size_t index, QWidget* grid) -> QWidget* {
            return owner ? new ChoiceButton(*owner, shown[index], grid) : nullptr;
        });
    }
    // Disabled together: a choice made while the grid is disabled starts disabled too.
    grid_->setEnabled(session.canEdit());
}

void ReplacementDrawer::runSuggestionsTask(const std::optional<QString>& key, const std::string& upload)
{
    if (!key || !isVisible()) {
        // The photo view is not showing an upload: no search keeps polling for it.
        if (suggestionsKey_) {
            suggestionsKey_.reset();
            suggestions_->clear();
        }
        return;
    }
    if (key == suggestionsKey_)
        return;
    suggestionsKey_ = key;
    if (form_ == Form::upload && session_)
        suggestions_->load(*session_, upload, true);
    else
        suggestions_->clear();
}

}  // namespace rirazovar
