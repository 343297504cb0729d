#include "app/studio/drawer/suggestions_section.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/look/appearance.h"
#include "app/look/plain_label.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/wrapped_lines.h"
#include "app/session/studio_session.h"
#include "app/studio/drawer/replacement_choices.h"
#include "app/studio/drawer/suggestions_model.h"
#include "engine/core/json_members.h"

namespace rirazovar {

namespace {

QString putHelp() { return ui::localized("Put the upload in this photo’s place"); }

bool isTrue(const JSON& record, std::string_view key)
{
    const JSON* member = record.find(key);
    return member != nullptr && member->asBool() == true;
}

QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

// The labels of a suggested tile in white on a dark translucent capsule.
class LabelCapsule : public QWidget {
public:
    LabelCapsule(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
    {
        setObjectName(QStringLiteral("suggestionLabels"));
        setFont(semibold(PlatformText::caption2()));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(sizeHint());
    }

    [[nodiscard]] const QString& text() const { return text_; }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 2 * SuggestionThumbnail::labelHorizontalPadding,
                static_cast<int>(std::ceil(metrics.height())) + 2 * SuggestionThumbnail::labelVerticalPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(SuggestionThumbnail::labelCapsule.resolved());
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setPen(SuggestionThumbnail::labelInk.resolved());
        painter.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
};

// A text of a few lines at most in the caption font and the secondary ink, its height following its width.
class LineLimitedText : public QWidget {
public:
    LineLimitedText(const QString& text, int limit, QWidget* parent) : QWidget(parent), text_(text), limit_(limit)
    {
        setFont(PlatformText::caption());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAccessibleName(text);
        repaintOnAppearance(this);
    }

    [[nodiscard]] const QString& text() const { return text_; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        if (text_.isEmpty())
            return 0;
        const auto lines = wrappedLines(text_, font(), width, limit_).size();
        return static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing() * static_cast<double>(lines)));
    }
    [[nodiscard]] QSize sizeHint() const override { return {60, heightForWidth(60)}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {10, 0}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(StudioPalette::secondaryInk.resolved());
        const double lineSpacing = QFontMetricsF(font()).lineSpacing();
        double top = 0;
        for (const QString& line : wrappedLines(text_, font(), width(), limit_)) {
            painter.drawText(QRectF(0, top, width(), lineSpacing), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             line);
            top += lineSpacing;
        }
    }

private:
    QString text_;
    int limit_;
};

}  // namespace

QString suggestionLabels(const JSON& record)
{
    QStringList labels;
    if (isTrue(record, "favorite"))
        labels << ui::localized("♥ Favorite");
    if (isTrue(record, "kept"))
        labels << ui::localized("Kept");
    return labels.join(QStringLiteral(" · "));
}

// ---- SuggestionThumbnail ----

SuggestionThumbnail::SuggestionThumbnail(StudioSession& session, const JSON& record, QWidget* parent)
    : ThumbnailButton(session.store(), stringMember(record, "id").value_or(std::string()), parent)
{
    setObjectName(QStringLiteral("suggestion"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setToolTip(putHelp());
    setAccessibleName(putHelp());
    if (const QString labels = suggestionLabels(record); !labels.isEmpty())
        label_ = new LabelCapsule(labels, this);
    remove_ = new RemoveButton(session, photoID(), this);
}

QString SuggestionThumbnail::labels() const
{
    return label_ != nullptr ? static_cast<LabelCapsule*>(label_)->text() : QString();
}

void SuggestionThumbnail::resizeEvent(QResizeEvent* event)
{
    ThumbnailButton::resizeEvent(event);
    if (label_ == nullptr)
        return;
    // Over the bottom-leading corner, inset; cut short by the thumbnail when it is narrower.
    const QSize size = label_->sizeHint().boundedTo(QSize(std::max(0, width() - 2 * labelInset), height()));
    const int x = layoutDirection() == Qt::LeftToRight ? labelInset : width() - labelInset - size.width();
    label_->setGeometry(x, height() - labelInset - size.height(), size.width(), size.height());
    label_->raise();
    remove_->raise();
}

// ---- SuggestionCell ----

SuggestionCell::SuggestionCell(StudioSession& session, const JSON& record, bool showSimilar, Put put, QWidget* parent)
    : QWidget(parent), record_(record)
{
    setObjectName(QStringLiteral("suggestionCell"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    thumbnail_ = new SuggestionThumbnail(session, record, this);
    connect(thumbnail_, &QAbstractButton::clicked, this, [put, record] { put(record); });
    column->addWidget(thumbnail_);

    reason_ = new LineLimitedText(QString::fromStdString(stringMember(record, "reason").value_or(std::string())),
                                  reasonLineLimit, this);
    reason_->setObjectName(QStringLiteral("reason"));
    column->addWidget(reason_);

    const auto similar = arrayMember(record, "similar_photos");
    if (showSimilar && !similar.empty()) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(similarSpacing);
        for (std::size_t at = 0; at < std::min(similarShown, similar.size()); ++at) {
            const JSON other = similar[at];
            auto* button = new ThumbnailButton(session.store(), stringMember(other, "id").value_or(std::string()), this);
            button->setObjectName(QStringLiteral("similarPhoto"));
            button->setFixedSize(similarSide, similarSide);
            button->setToolTip(putHelp());
            button->setAccessibleName(putHelp());
            connect(button, &QAbstractButton::clicked, this, [put, other] { put(other); });
            row->addWidget(button, 0, Qt::AlignVCenter);
            similar_.push_back(button);
        }
        row->addStretch(1);
        column->addLayout(row);
    }

    swap_ = new StudioLink(ui::localized("Swap →"), this);
    swap_->setObjectName(QStringLiteral("swap"));
    swap_->setFont(semibold(PlatformText::caption()));
    swap_->setToolTip(putHelp());
    connect(swap_, &QAbstractButton::clicked, this, [put, record] { put(record); });
    column->addWidget(swap_, 0, Qt::AlignLeft);
    column->addStretch(1);
}

QString SuggestionCell::reason() const { return static_cast<LineLimitedText*>(reason_)->text(); }

// ---- SuggestionsSection ----

SuggestionsSection::SuggestionsSection(StudioSession& session, SuggestionsModel& model, std::string incoming, QWidget* parent)
    : QWidget(parent), session_(&session), model_(&model), incoming_(std::move(incoming))
{
    setObjectName(QStringLiteral("suggestionsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    auto* title = new QLabel(ui::localized("Suggested photos to replace"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(PlatformText::headline());
    keepTextColour(*title, StudioPalette::primaryLabel);
    column->addWidget(title);

    picker_ = new QComboBox(this);
    picker_->setObjectName(QStringLiteral("suggestionMode"));
    picker_->setAccessibleName(ui::localized("Suggestions"));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    picker_->addItem(ui::localized("Repeated moments in the mosaic"));
    picker_->addItem(ui::localized("Similar to this photo"));
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (model_ && index >= 0 && index < static_cast<int>(std::size(modes)))
            model_->setMode(modes[index]);
    });
    column->addWidget(picker_, 0, Qt::AlignLeft);

    // Texts of the engine are shown as written.
    status_ = plainLabel(QString(), PlatformText::callout(), this);
    status_->setObjectName(QStringLiteral("suggestionStatus"));
    keepTextColour(*status_, StudioPalette::secondaryInk);
    column->addWidget(status_);
    empty_ = plainLabel(ui::localized("No suggestions available yet. You can still choose a tile on the mosaic."),
                        PlatformText::callout(), this);
    empty_->setObjectName(QStringLiteral("noSuggestions"));
    keepTextColour(*empty_, StudioPalette::secondaryInk);
    column->addWidget(empty_);

    grid_ = new QWidget(this);
    grid_->setObjectName(QStringLiteral("suggestions"));
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(columnSpacing);
    gridLayout_->setVerticalSpacing(rowSpacing);
    for (int at = 0; at < columns; ++at)
        gridLayout_->setColumnStretch(at, 1);
    column->addWidget(grid_);

    paging_ = new StudioLink(QString(), this);
    paging_->setObjectName(QStringLiteral("moreSuggestions"));
    connect(paging_, &QAbstractButton::clicked, this, [this] {
        // After this turn of the event loop, as the page's own buttons go with the page.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (session_ && model_ && !incoming_.empty())
                    model_->showMore(*session_, incoming_);
            },
            Qt::QueuedConnection);
    });
    column->addWidget(paging_, 0, Qt::AlignLeft);

    for (const auto changed : {&SuggestionsModel::itemsChanged, &SuggestionsModel::statusChanged,
                               &SuggestionsModel::searchingChanged, &SuggestionsModel::totalChanged,
                               &SuggestionsModel::offsetChanged, &SuggestionsModel::modeChanged})
        connect(&model, changed, this, &SuggestionsSection::scheduleSync);
    // Another kind of suggestion: its first page.
    connect(&model, &SuggestionsModel::modeChanged, this, &SuggestionsSection::reloadSoon);
    sync();
}

void SuggestionsSection::setIncoming(std::string incoming) { incoming_ = std::move(incoming); }

void SuggestionsSection::putUpload(const JSON& record)
{
    if (!session_ || !model_ || !session_->canEdit())
        return;
    if (!session_->replaceTile(record, incoming_, model_->layoutID()))
        reloadSoon();
}

void SuggestionsSection::reloadSoon()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (session_ && model_ && !incoming_.empty())
                model_->load(*session_, incoming_, true);
        },
        Qt::QueuedConnection);
}

void SuggestionsSection::scheduleSync()
{
    if (syncScheduled_)
        return;
    syncScheduled_ = true;
    QMetaObject::invokeMethod(this, &SuggestionsSection::sync, Qt::QueuedConnection);
}

void SuggestionsSection::sync()
{
    syncScheduled_ = false;
    if (!model_)
        return;
    const SuggestionsModel& model = *model_;
    const auto mode = std::find(std::begin(modes), std::end(modes), model.mode());
    picker_->setCurrentIndex(mode != std::end(modes) ? static_cast<int>(mode - std::begin(modes)) : -1);
    status_->setText(model.status());
    status_->setVisible(!model.status().isEmpty());
    empty_->setVisible(model.items().empty() && !model.status().isEmpty() && !model.searching());
    rebuildCells();
    const bool paged = model.total() > SuggestionsModel::pageSize;
    if (paged)
        paging_->setText(model.offset() + SuggestionsModel::pageSize < model.total()
                             ? ui::localized("Show more suggestions")
                             : ui::localized("Back to first suggestions"));
    paging_->setVisible(paged);
    paging_->updateGeometry();
}

void SuggestionsSection::rebuildCells()
{
    const SuggestionsModel& model = *model_;
    const bool showSimilar = model.mode() == "repeated";
    if (model.items() == shownItems_ && showSimilar == shownSimilar_)
        return;
    shownItems_ = model.items();
    shownSimilar_ = showSimilar;
    for (SuggestionCell* cell : cells_) {
        cell->hide();
        cell->deleteLater();
    }
    cells_.clear();
    if (!session_)
        return;
    const auto put = [this](const JSON& record) { putUpload(record); };
    for (std::size_t at = 0; at < shownItems_.size(); ++at) {
        auto* cell = new SuggestionCell(*session_, shownItems_[at], showSimilar, put, grid_);
        gridLayout_->addWidget(cell, static_cast<int>(at) / columns, static_cast<int>(at) % columns, Qt::AlignTop);
        cells_.push_back(cell);
    }
    grid_->setVisible(!cells_.empty());
}

}  // namespace rirazovar
