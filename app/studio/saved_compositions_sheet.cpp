#include "app/studio/saved_compositions_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/localized.h"
#include "app/look/sheet_header.h"
#include "app/session/studio_session.h"
#include "app/studio/composition_card.h"
#include "app/studio/placeholder.h"
#include "app/studio/studio_sheet.h"
#include "engine/core/json_members.h"

namespace rirazovar {

// The cards in rows of as many columns as the width holds, the columns sharing the width equally.
class SavedCompositionsSheet::CardGrid : public QWidget {
public:
    explicit CardGrid(QWidget* parent) : QWidget(parent), grid_(new QGridLayout(this))
    {
        setObjectName(QStringLiteral("compositionGrid"));
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(gridSpacing);
        grid_->setVerticalSpacing(gridSpacing);
        grid_->setAlignment(Qt::AlignTop);
    }

    void setCards(const std::vector<CompositionCard*>& cards)
    {
        cards_ = cards;
        for (CompositionCard* card : cards_)
            card->setParent(this);
        arrange(columnCount(width()));
    }
    [[nodiscard]] int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (const int wanted = columnCount(event->size().width()); wanted != columns_)
            arrange(wanted);
    }

private:
    void arrange(int columns)
    {
        for (CompositionCard* card : cards_)
            grid_->removeWidget(card);
        for (int column = 0; column < grid_->columnCount(); ++column)
            grid_->setColumnStretch(column, 0);
        columns_ = columns;
        for (int column = 0; column < columns_; ++column)
            grid_->setColumnStretch(column, 1);
        for (std::size_t index = 0; index < cards_.size(); ++index) {
            const auto at = static_cast<int>(index);
            grid_->addWidget(cards_[index], at / columns_, at % columns_);
            cards_[index]->show();
        }
    }

    QGridLayout* grid_;
    std::vector<CompositionCard*> cards_;
    int columns_ = 1;
};

SavedCompositionsSheet::SavedCompositionsSheet(StudioSession& session, StudioSheet& sheet)
    : QWidget(&sheet), session_(&session), sheet_(&sheet)
{
    setObjectName(QStringLiteral("savedCompositionsSheet"));
    setFixedSize(sheetWidth, sheetHeight);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("compositionScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar stands in the sheet's right margin, always there, so that the grid keeps the width
    // of the header above it and its columns do not change as cards come and go.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int bar = std::min(padding, scroll_->verticalScrollBar()->sizeHint().width());
    // The grid lies on the sheet's paper.
    scroll_->viewport()->setAutoFillBackground(false);
    grid_ = new CardGrid(scroll_);
    grid_->setAutoFillBackground(false);
    scroll_->setWidget(grid_);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding - bar, padding);
    stack->setSpacing(spacing);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, bar, 0);
    top->setSpacing(spacing);
    header_ = new SheetHeader(ui::localized("Saved compositions"),
                              ui::localized("Open one to make it the current mosaic. Undo returns to what you had."),
                              std::nullopt, this);
    top->addWidget(header_, 1, Qt::AlignTop);
    done_ = new QPushButton(ui::localized("Done"), this);
    done_->setObjectName(QStringLiteral("done"));
    top->addWidget(done_, 0, Qt::AlignTop);
    stack->addLayout(top);

    placeholder_ = new Placeholder(ui::localized("Nothing saved yet"),
                                   ui::localized("Use Save composition to keep a version you like."), this);
    placeholder_->setContentsMargins(0, 0, bar, 0);
    stack->addWidget(placeholder_, 1);
    stack->addWidget(scroll_, 1);

    // Escape ends the sheet as Done does (the sheet's own rejection).
    connect(done_, &QPushButton::clicked, this, [this] {
        if (sheet_)
            sheet_->finish();
    });
    connect(&session, &StudioSession::compositionsChanged, this, &SavedCompositionsSheet::rebuild);
    rebuild();
}

int SavedCompositionsSheet::columnCount(int width)
{
    return std::max(1, (width + gridSpacing) / (minimumColumnWidth + gridSpacing));
}

int SavedCompositionsSheet::columns() const { return grid_->columns(); }

void SavedCompositionsSheet::restore(const JSON& record)
{
    if (!session_)
        return;
    // The id as the record holds it: the engine refuses anything that is no key of a composition.
    session_->run(QStringLiteral("restore-composition"), JSON::object({{"id", memberOrNull(record, "id")}}));
    if (sheet_)
        sheet_->finish();
}

void SavedCompositionsSheet::rebuild()
{
    if (!session_)
        return;
    const StudioSession::Documents& compositions = session_->compositions();
    std::vector<CompositionCard*> previous = std::move(cards_);
    cards_.clear();
    for (const JSON& record : compositions) {
        // A card keeps its place (and its preview) while its composition is the same.
        const auto id = stringMember(record, "id");
        const auto kept = id ? std::find_if(previous.begin(), previous.end(),
                                            [&record](const CompositionCard* card) {
                                                return card != nullptr && card->record() == record;
                                            })
                             : previous.end();
        if (kept != previous.end()) {
            cards_.push_back(*kept);
            *kept = nullptr;
            continue;
        }
        cards_.push_back(new CompositionCard(*session_, record, [this, record] { restore(record); }, grid_));
    }
    for (CompositionCard* gone : previous)
        delete gone;
    grid_->setCards(cards_);

    const bool empty = cards_.empty();
    placeholder_->setVisible(empty);
    scroll_->setVisible(!empty);
}

}  // namespace rirazovar
