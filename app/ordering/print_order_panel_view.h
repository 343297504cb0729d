#pragma once
// The order panel of a printed or framed poster: on the left the poster as it will hang, on a wall and
// in the chosen frame (a change of frame fades over), with the embedder's own view under it; on the
// right the print (what is ordered and its size, for a framed poster the frames, the copies), "Deliver
// to", the offers, the order's details, the panel's message, the promises, the order summary with the
// consents, the pay row (Return in the form presses its button), and the payment methods. While a
// checkout is under way a sheet over the window shows its stage; only its own controls end it.
//
// The view draws its PrintOrderPanel and forwards the buyer's choices to it; coming on screen and going
// off it start and end the panel's tasks.
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <vector>

#include "app/studio/sidebar/sidebar_popover.h"
#include "app/studio/studio_sheet.h"

class QAbstractButton;
class QLabel;

namespace rirazovar {

class CopiesRow;
class DeliveryAddressSection;
class FramedPoster;
class OrderDetailsSection;
class OrderSummarySection;
class PackageHeader;
class PayRow;
class PaymentMethodLabels;
class PrintOffersSection;
class PrintOrderStageSection;
class PrintOrderPanel;
class PrintSizeChooser;
class PromiseStrip;
class QuietLink;

class PrintOrderPanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnSpacing = 28;
    static constexpr int leftSpacing = 18;
    static constexpr int leftMaximumWidth = 640;
    static constexpr int rightSpacing = 14;
    static constexpr int rightWidth = 400;
    static constexpr int printSpacing = 8;
    static constexpr int previewHeight = 380;
    static constexpr double previewCornerRadius = 10;
    static constexpr int frameFadeMilliseconds = 200;
    static constexpr int frameTileWidth = 70;
    static constexpr int frameTileHeight = 50;
    static constexpr double frameTileCornerRadius = 10;
    static constexpr int noteSpacing = 6;
    static constexpr int stagePadding = 24;
    static constexpr int stageSpacing = 16;
    static constexpr int stagePayingWidth = 600;
    static constexpr int stageWidth = 460;

    // `extra` (taken as a child; none for nothing) stands under the preview.
    explicit PrintOrderPanelView(PrintOrderPanel& panel, QWidget* extra = nullptr, QWidget* parent = nullptr);
    ~PrintOrderPanelView() override;

    [[nodiscard]] PrintOrderPanel& panel() const { return panel_; }
    // The poster as it will hang.
    [[nodiscard]] FramedPoster& preview() const { return *preview_; }
    // Whether a change of frame is fading over.
    [[nodiscard]] bool isFading() const { return fade_.state() == QAbstractAnimation::Running; }
    // One tile per frame of the shop, "none" left out; empty for a printed poster.
    [[nodiscard]] const std::vector<QAbstractButton*>& frameTiles() const { return frameTiles_; }
    // "Change size…"; none where the size cannot change here.
    [[nodiscard]] QuietLink* changeSizeLink() const { return changeSize_; }
    // The size chooser while it is open.
    [[nodiscard]] SidebarPopover* sizePopover() const { return sizePopover_; }
    [[nodiscard]] PrintSizeChooser* sizeChooser() const { return sizeChooser_; }
    [[nodiscard]] PackageHeader& packageHeader() const { return *packageHeader_; }
    [[nodiscard]] CopiesRow& copies() const { return *copies_; }
    [[nodiscard]] DeliveryAddressSection& address() const { return *address_; }
    [[nodiscard]] PrintOffersSection& offers() const { return *offers_; }
    [[nodiscard]] OrderDetailsSection& details() const { return *details_; }
    [[nodiscard]] OrderSummarySection& summary() const { return *summary_; }
    [[nodiscard]] PayRow& payRow() const { return *payRow_; }
    [[nodiscard]] QLabel& message() const { return *message_; }
    [[nodiscard]] PromiseStrip& promises() const { return *promises_; }
    [[nodiscard]] PaymentMethodLabels& paymentMethods() const { return *paymentMethods_; }
    // The checkout's sheet while the panel has a stage, and what it shows.
    [[nodiscard]] StudioSheet* stageSheet() const { return stageSheet_; }
    [[nodiscard]] PrintOrderStageSection* stageSection() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class PreviewCover;

    void followPrint();
    void followSizes();
    void followMessage();
    void followStage();

    PrintOrderPanel& panel_;
    FramedPoster* preview_ = nullptr;
    PreviewCover* cover_ = nullptr;
    QVariantAnimation fade_;
    QPixmap beforeFade_;  // the preview before a change of frame, while it fades
    std::vector<QAbstractButton*> frameTiles_;
    std::vector<FramedPoster*> tilePosters_;
    QuietLink* changeSize_ = nullptr;
    QPointer<SidebarPopover> sizePopover_;
    PrintSizeChooser* sizeChooser_ = nullptr;
    PackageHeader* packageHeader_ = nullptr;
    CopiesRow* copies_ = nullptr;
    DeliveryAddressSection* address_ = nullptr;
    PrintOffersSection* offers_ = nullptr;
    OrderDetailsSection* details_ = nullptr;
    OrderSummarySection* summary_ = nullptr;
    PayRow* payRow_ = nullptr;
    QLabel* message_ = nullptr;
    PromiseStrip* promises_ = nullptr;
    PaymentMethodLabels* paymentMethods_ = nullptr;
    QPointer<StudioSheet> stageSheet_;
    QPointer<PrintOrderStageSection> stageSection_;
};

}  // namespace rirazovar
