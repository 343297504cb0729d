#pragma once
// The cards of an uploads grid, in the order shown; each row answers with its card's accessibility
// label. A card type gives `accessibilityLabel()`; the model is told how to know two cards of one item.
#include <QAbstractListModel>
#include <algorithm>
#include <vector>

namespace rirazovar {

template <typename Card>
class UploadCardModel : public QAbstractListModel {
public:
    // Whether two cards show one item (a photo, a video).
    using SameItem = bool (*)(const Card&, const Card&);

    explicit UploadCardModel(SameItem sameItem, QObject* parent = nullptr)
        : QAbstractListModel(parent), sameItem_(sameItem)
    {
    }

    // Replaces the cards. The same items in the same order only redraw; any other list starts the rows
    // again.
    void setCards(std::vector<Card> cards)
    {
        if (std::equal(cards.begin(), cards.end(), cards_.begin(), cards_.end(), sameItem_)) {
            cards_ = std::move(cards);
            if (!cards_.empty())
                emit dataChanged(index(0), index(rowCount() - 1));
            return;
        }
        beginResetModel();
        cards_ = std::move(cards);
        endResetModel();
    }
    [[nodiscard]] const std::vector<Card>& cards() const { return cards_; }
    [[nodiscard]] const Card& card(int row) const { return cards_.at(static_cast<std::size_t>(row)); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(cards_.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return card(index.row()).accessibilityLabel();
        default: return {};
        }
    }

private:
    SameItem sameItem_;
    std::vector<Card> cards_;
};

}  // namespace rirazovar
