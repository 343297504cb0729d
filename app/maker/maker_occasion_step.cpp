#include "app/maker/maker_occasion_step.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/look/studio_fonts.h"
#include "app/look/system_images.h"
#include "app/maker/maker_flow.h"
#include "app/maker/maker_kind_mark.h"
#include "app/studio/choice_tile.h"
#include "engine/core/unicode_text.h"
#include "engine/photos/year_filter.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

constexpr std::size_t wordCharacters = 5;
constexpr std::size_t numberCharacters = 4;

// The number field's face: the studio's serif at 20 points, semibold.
QFont numberFont()
{
    QFont font(QStringLiteral("Fraunces"));
    font.setWeight(QFont::DemiBold);
    return PlatformText::sized(font, 20);
}

QFont wordFieldFont()
{
    QFont font = QApplication::font();
    font.setWeight(QFont::DemiBold);
    return PlatformText::sized(font, 17);
}

QString shapeLineOf(MakerKind kind)
{
    switch (kind.kind()) {
    case MakerKind::Case::christmas: return ui::localized("The photos form a tree.");
    case MakerKind::Case::memory: return ui::localized("The photos form a heart.");
    case MakerKind::Case::star: return ui::localized("The photos form a star.");
    default: return {};
    }
}

MakerTile* makeKindTile(MakerKind kind, QWidget* parent)
{
    auto* tile = new MakerTile(10, parent);
    const QString title = qtext(kind.title());
    tile->setAccessibleName(title);
    tile->setMinimumHeight(42);
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(10);
    row->addWidget(new MakerKindMark(kind, tile), 0, Qt::AlignVCenter);
    auto* label = new QLabel(title, tile);
    label->setTextFormat(Qt::PlainText);
    label->setFont(PlatformText::callout());
    label->setWordWrap(true);
    // At most two lines.
    label->setMaximumHeight(static_cast<int>(std::ceil(2 * QFontMetricsF(label->font()).lineSpacing())));
    row->addWidget(label, 1, Qt::AlignVCenter);
    return tile;
}

QPushButton* makeStepButton(std::string_view symbol, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(SystemImage::icon(symbol));
    button->setIconSize(QSize(13, 13));
    button->setFixedSize(22, 26);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setFocusPolicy(Qt::TabFocus);
    ChoiceTile::apply(*button, false, 6);
    return button;
}

// The cursor's place in the cleaned text: after what is left of the text before it.
int cleanedCursor(const QString& typed, int cursor, std::string (*clean)(std::string_view))
{
    return static_cast<int>(qtext(clean(typed.left(cursor).toStdString())).size());
}

}  // namespace

std::string cleanedOccasionWord(std::string_view typed)
{
    const std::string bare = UnicodeText::withoutWhiteSpace(typed);
    return UnicodeText::uppercased(UnicodeText::leadingCharacters(bare, wordCharacters));
}

std::string cleanedOccasionNumber(std::string_view typed)
{
    const std::string numeric = UnicodeText::numericCharacters(typed);
    return std::string(UnicodeText::leadingCharacters(numeric, numberCharacters));
}

std::optional<std::int64_t> MakerOccasionStep::countedYear(const MakerChoices& choices)
{
    if (!choices.onlyThatYear)
        return std::nullopt;
    return MakerYearFilter::yearOf(choices);
}

MakerOccasionStep::MakerOccasionStep(MakerModel& maker, QWidget* parent) : QWidget(parent), maker_(maker)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    kindGrid_ = new QWidget(this);
    kindGrid_->setObjectName(QStringLiteral("kindGrid"));
    kindGrid_->setAccessibleName(ui::localized("Occasion"));
    auto* grid = new QGridLayout(kindGrid_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    for (int side = 0; side < 2; ++side) {
        grid->setColumnMinimumWidth(side, 10);
        grid->setColumnStretch(side, 1);
    }
    int index = 0;
    for (const MakerKind kind : MakerKind::all()) {
        MakerTile* tile = makeKindTile(kind, kindGrid_);
        tile->setChosen(kind == maker_.choices().kind);
        connect(tile, &QAbstractButton::clicked, this, [this, kind] { chooseKind(kind); });
        grid->addWidget(tile, index / 2, index % 2);
        tiles_[kind.kind()] = tile;
        ++index;
    }
    column->addWidget(kindGrid_);
    column->addStretch(1);
    buildEntry();

    connect(&maker_, &MakerModel::choicesChanged, this, &MakerOccasionStep::choicesChanged);
    followYearCount();
}

MakerOccasionStep::~MakerOccasionStep()
{
    // The model hears no more of this page, then the count still running is dropped.
    disconnect(&maker_, nullptr, this, nullptr);
    if (countTask_)
        countTask_->cancel();
}

void MakerOccasionStep::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && wordField_ != nullptr)
        wordField_->setFocus(Qt::OtherFocusReason);
}

MakerTile* MakerOccasionStep::kindTile(MakerKind kind) const
{
    const auto found = tiles_.find(kind.kind());
    return found != tiles_.end() ? found->second : nullptr;
}

void MakerOccasionStep::chooseKind(MakerKind kind)
{
    if (kind == maker_.choices().kind)
        return;
    maker_.changeChoices([kind](MakerChoices& choices) { choices.setKind(kind); });
    // The typing goes on in the new kind's field; a kind without one leaves the focus where it is.
    if (numberField_ != nullptr)
        numberField_->setFocus(Qt::OtherFocusReason);
    else if (wordField_ != nullptr)
        wordField_->setFocus(Qt::OtherFocusReason);
}

void MakerOccasionStep::choicesChanged(const MakerChoices& from)
{
    const MakerChoices& choices = maker_.choices();
    for (const auto& [kind, tile] : tiles_)
        tile->setChosen(kind == choices.kind.kind());
    if (from.kind != choices.kind)
        buildEntry();
    else
        refreshEntry();
    followYearCount();
}

void MakerOccasionStep::clearEntry()
{
    if (entry_ == nullptr)
        return;
    // The field that had the focus loses it with the entry, and the focus moves nowhere else.
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && entry_->isAncestorOf(focus))
        focus->clearFocus();
    if (yearFilter_ != nullptr)
        disconnect(&maker_, nullptr, yearFilter_, nullptr);
    MakerPage::dropLater(*entry_);
    entry_ = nullptr;
    numberField_ = nullptr;
    wordField_ = nullptr;
    lower_ = nullptr;
    higher_ = nullptr;
    chips_.clear();
    yearFilter_ = nullptr;
    shapeLine_ = nullptr;
}

void MakerOccasionStep::buildEntry()
{
    clearEntry();
    const MakerKind kind = maker_.choices().kind;
    entry_ = new QWidget(this);
    entry_->setObjectName(QStringLiteral("entry"));
    auto* column = new QVBoxLayout(entry_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    const auto prompt = kind.entryPrompt();
    if (!prompt) {
        shapeLine_ = MakerPage::secondaryText(shapeLineOf(kind), PlatformText::body(), entry_);
        column->addWidget(shapeLine_);
    } else {
        const QString heading = qtext(prompt->label);
        column->addWidget(MakerPage::headline(heading, entry_));
        const auto words = kind.suggestedWords();
        if (kind.isNumeric()) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            lower_ = makeStepButton("chevron.left", ui::localized("Lower"), entry_);
            higher_ = makeStepButton("chevron.right", ui::localized("Higher"), entry_);
            numberField_ = new QLineEdit(entry_);
            numberField_->setObjectName(QStringLiteral("numberField"));
            numberField_->setFont(numberFont());
            numberField_->setAlignment(Qt::AlignCenter);
            numberField_->setFixedWidth(96);
            numberField_->setPlaceholderText(qtext(prompt->placeholder));
            numberField_->setAccessibleName(heading);
            numberField_->installEventFilter(this);
            connect(numberField_, &QLineEdit::textEdited, this, &MakerOccasionStep::numberEdited);
            connect(lower_, &QAbstractButton::clicked, this, [this] { maker_.stepOccasion(-1); });
            connect(higher_, &QAbstractButton::clicked, this, [this] { maker_.stepOccasion(+1); });
            row->addWidget(lower_, 0, Qt::AlignVCenter);
            row->addWidget(numberField_, 0, Qt::AlignVCenter);
            row->addWidget(higher_, 0, Qt::AlignVCenter);
            row->addStretch(1);
            column->addLayout(row);
        } else if (words.empty()) {
            wordField_ = new QLineEdit(entry_);
            wordField_->setObjectName(QStringLiteral("wordField"));
            wordField_->setFont(wordFieldFont());
            wordField_->setFixedWidth(220);
            wordField_->setPlaceholderText(qtext(prompt->placeholder));
            wordField_->setAccessibleName(heading);
            connect(wordField_, &QLineEdit::textEdited, this, &MakerOccasionStep::wordEdited);
            column->addWidget(wordField_);
            column->addWidget(MakerPage::secondaryText(ui::localized("Letters or numbers, no spaces."), entry_));
            // The own word's field takes the focus as it appears: now on a page on screen, else when the
            // page is shown.
            if (isVisible())
                wordField_->setFocus(Qt::OtherFocusReason);
        }

        const std::vector<std::string> offered = kind.isNumeric() ? kind.suggestedNumbers() : words;
        if (!offered.empty() && (kind.isNumeric() || !words.empty())) {
            auto* chipArea = new QWidget(entry_);
            chipArea->setObjectName(QStringLiteral("chips"));
            if (!kind.isNumeric())
                chipArea->setAccessibleName(heading);
            auto* flow = new MakerFlow(6, chipArea);
            const QFont font = kind.isNumeric() ? PlatformText::body() : archivoBlackFont(13);
            const int minimumWidth = kind.isNumeric() ? 28 : 40;
            for (const std::string& text : offered) {
                auto* chip = new MakerChip(qtext(text), font, minimumWidth, chipArea);
                connect(chip, &QAbstractButton::clicked, this, [this, text] {
                    maker_.changeChoices([&text](MakerChoices& choices) { choices.occasion = text; });
                });
                flow->addWidget(chip);
                chips_.append(chip);
            }
            column->addWidget(chipArea);
        }
        if (kind == MakerKind::year) {
            yearFilter_ = new MakerYearFilter(maker_, entry_);
            yearFilter_->setObjectName(QStringLiteral("yearFilter"));
            column->addWidget(yearFilter_);
        }
    }
    auto* page = static_cast<QVBoxLayout*>(layout());
    // Below the grid, above the stretch.
    page->insertWidget(1, entry_);
    refreshEntry();
}

void MakerOccasionStep::refreshEntry()
{
    const std::string& occasion = maker_.choices().occasion;
    if (numberField_ != nullptr)
        MakerPage::showText(*numberField_, qtext(occasion));
    if (wordField_ != nullptr)
        MakerPage::showText(*wordField_, qtext(occasion));
    for (MakerChip* chip : chips_)
        chip->setChosen(chip->text().toStdString() == occasion);
}

void MakerOccasionStep::wordEdited(const QString& text)
{
    const std::string cleaned = cleanedOccasionWord(text.toStdString());
    // The field shows the cleaned word first, with the cursor where the user typed.
    MakerPage::showText(*wordField_, qtext(cleaned),
                        cleanedCursor(text, wordField_->cursorPosition(), cleanedOccasionWord));
    maker_.changeChoices([&cleaned](MakerChoices& choices) { choices.occasion = cleaned; });
}

void MakerOccasionStep::numberEdited(const QString& text)
{
    const std::string cleaned = cleanedOccasionNumber(text.toStdString());
    MakerPage::showText(*numberField_, qtext(cleaned),
                        cleanedCursor(text, numberField_->cursorPosition(), cleanedOccasionNumber));
    maker_.changeChoices([&cleaned](MakerChoices& choices) { choices.occasion = cleaned; });
}

bool MakerOccasionStep::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == numberField_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            maker_.stepOccasion(key->key() == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MakerOccasionStep::followYearCount()
{
    const auto identity = countedYear(maker_.choices());
    if (countTask_ && identity == countIdentity_)
        return;
    if (countTask_)
        countTask_->cancel();
    countIdentity_ = identity;
    countTask_ = std::make_shared<TaskCancellation>();
    maker_.countYear(identity, countTask_);
}

}  // namespace rirazovar
