#pragma once
// The checkout's stage as the order panel's sheet shows it: the payment page while the buyer pays (with
// the watch on the payment running as long as the page shows), a progress line while the paid order's
// print file is prepared and sent, and the warning that the file could not be sent yet, with "Close"
// and "Try again". Without a stage, or paying without a page address, it shows nothing.
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/base/print_order_sheet.h"

class QLabel;
class QPushButton;

namespace rirazovar {

class PaymentPanelView;
class PrintOrderPanel;
class TaskCancellation;

class PrintOrderStageSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int preparingSpacing = 10;
    static constexpr int preparingMinimumHeight = 80;
    static constexpr int unsentSpacing = 12;

    explicit PrintOrderStageSection(PrintOrderPanel& panel, QWidget* parent = nullptr);
    // The watch on the payment ends with the section.
    ~PrintOrderStageSection() override;

    // Shows the panel's stage as it is now; the same stage and checkout as shown change nothing, so that
    // the payment page and its watch carry on.
    void showStage();

    // The texts wrap: at the width the section has, it needs their height at that width, not the height
    // they would take at their narrowest.
    [[nodiscard]] QSize minimumSizeHint() const override;

    // What the stage shows now, each while it shows.
    [[nodiscard]] PaymentPanelView* paymentPanel() const { return paymentPanel_; }
    [[nodiscard]] QLabel* preparingText() const { return preparingText_; }
    [[nodiscard]] QPushButton* closeButton() const { return close_; }
    [[nodiscard]] QPushButton* tryAgainButton() const { return tryAgain_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    using Stage = PrintOrderSheet::Stage;

    [[nodiscard]] QWidget* preparingContent(const QString& text);
    [[nodiscard]] QWidget* unsentContent(const QString& reason);
    [[nodiscard]] QWidget* payingContent();
    void endWatch();

    PrintOrderPanel& panel_;
    // What shows: the stage and the checkout's page it was made for.
    std::optional<Stage> shownStage_;
    std::optional<QUrl> shownPage_;
    QWidget* content_ = nullptr;
    PaymentPanelView* paymentPanel_ = nullptr;
    QLabel* preparingText_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
    std::shared_ptr<TaskCancellation> watch_;
};

}  // namespace rirazovar
