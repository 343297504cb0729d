#pragma once
// "Choose your print" in the order panel: what the prices include, then the print shops' offers for the
// order, cheapest first, each with where it is printed, its badge, its price, when it arrives and,
// while they differ, what it is framed with; the description all offers share stands once under them.
// Until offers come, a waiting line says that the shops are asked, or why no prices are shown. A row
// chooses its offer. Texts of offers are shown as plain text.
#include <QWidget>
#include <optional>
#include <vector>

#include "app/ordering/print_order_panel.h"

class QAbstractButton;
class QLabel;

namespace rirazovar {

class PrintOffersSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr double rowCornerRadius = 10;
    static constexpr int rowHorizontalPadding = 10;
    static constexpr int rowVerticalPadding = 8;
    static constexpr int rowLineSpacing = 3;
    static constexpr int waitingHeight = 64;

    // One offer's row as drawn.
    struct Row {
        QAbstractButton* button = nullptr;
        QLabel* madeIn = nullptr;
        QWidget* badge = nullptr;  // none without a badge; its accessible name is its text
        QLabel* price = nullptr;
        QLabel* arrival = nullptr;      // none without an arrival line
        QLabel* description = nullptr;  // none unless the row shows its own
    };

    explicit PrintOffersSection(PrintOrderPanel& panel, QWidget* parent = nullptr);

    [[nodiscard]] QLabel& priceNote() const { return *priceNote_; }
    // The waiting line: shown while there are no offers.
    [[nodiscard]] QWidget& waiting() const { return *waiting_; }
    [[nodiscard]] QWidget& spinner() const { return *spinner_; }
    [[nodiscard]] QLabel& waitingText() const { return *waitingText_; }
    [[nodiscard]] const std::vector<Row>& rows() const { return rows_; }
    [[nodiscard]] QLabel& sharedDescription() const { return *shared_; }

private:
    void follow();

    PrintOrderPanel& panel_;
    QLabel* priceNote_;
    QWidget* waiting_;
    QWidget* spinner_;
    QLabel* waitingText_;
    QWidget* list_;
    std::vector<Row> rows_;
    QLabel* shared_;
};

}  // namespace rirazovar
