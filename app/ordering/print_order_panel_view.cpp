#include "app/ordering/print_order_panel_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/print_order_sheet.h"
#include "app/design/framed_poster.h"
#include "app/look/appearance.h"
#include "app/look/reduced_motion.h"
#include "app/look/studio_fonts.h"
#include "app/ordering/checkout_section.h"
#include "app/ordering/delivery_address_section.h"
#include "app/ordering/order_details_section.h"
#include "app/ordering/order_text.h"
#include "app/ordering/payment_methods.h"
#include "app/ordering/print_offers_section.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/print_order_stage_section.h"
#include "app/ordering/print_section_rows.h"
#include "app/ordering/print_size_chooser.h"
#include "app/ordering/promise_strip.h"
#include "app/studio/button_look.h"
#include "app/studio/choice_tile.h"
#include "app/studio/error_text.h"
#include "app/studio/quiet_link.h"
#include "app/studio/sidebar/accessible_value.h"
#include "app/studio/sidebar/fitting_label.h"
#include "app/studio/sidebar/sidebar_popover.h"
#include "app/studio/studio_sheet.h"
#include "engine/print/catalog.h"

namespace rirazovar {

namespace {

constexpr double previewMoulding = 0.035;
constexpr double previewShare = 0.84;
constexpr double tileMoulding = 0.08;
constexpr double tileShare = 0.78;
constexpr int tileSpacing = 4;
constexpr int tilePadding = 6;
constexpr double tileLabelScale = 0.8;

}  // namespace

// Lies over the preview: the rounded corners it is clipped to (the page's colour outside them), and
// while the frame changes the picture of the one before, fading out over the new one.
class PrintOrderPanelView::PreviewCover : public QWidget {
public:
    explicit PreviewCover(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnAppearance(this);
    }

    void setBefore(QPixmap before, double opacity)
    {
        before_ = std::move(before);
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!before_.isNull() && opacity_ > 0) {
            painter.setOpacity(opacity_);
            painter.drawPixmap(0, 0, before_);
            painter.setOpacity(1);
        }
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), previewCornerRadius, previewCornerRadius);
        painter.fillPath(outside.subtracted(inside), StudioPalette::paper.resolved());
    }

private:
    QPixmap before_;
    double opacity_ = 0;
};

PrintOrderPanelView::PrintOrderPanelView(PrintOrderPanel& panel, QWidget* extra, QWidget* parent)
    : QWidget(parent), panel_(panel)
{
    setObjectName(QStringLiteral("printOrderPanel"));
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(columnSpacing);
    // The two columns stand centred: the left one takes the room up to its widest, then the margins do.
    columns->addStretch(0);

    // --- Left: the poster as it will hang, and the embedder's view ---
    auto* left = new QVBoxLayout;
    left->setSpacing(leftSpacing);
    auto* previewArea = new QWidget(this);
    previewArea->setMaximumWidth(leftMaximumWidth);
    previewArea->setFixedHeight(previewHeight);
    previewArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    preview_ = new FramedPoster({panel_.previewURL(), panel_.frame(), panel_.aspect(), true, previewMoulding, previewShare},
                                previewArea);
    preview_->setObjectName(QStringLiteral("preview"));
    cover_ = new PreviewCover(previewArea);
    auto* stack = new QGridLayout(previewArea);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(preview_, 0, 0);
    stack->addWidget(cover_, 0, 0);
    cover_->raise();
    left->addWidget(previewArea);
    if (extra != nullptr) {
        extra->setParent(this);
        extra->setMaximumWidth(leftMaximumWidth);
        left->addWidget(extra);
    }
    left->addStretch(1);
    columns->addLayout(left, 1);

    fade_.setStartValue(1.0);
    fade_.setEndValue(0.0);
    fade_.setDuration(frameFadeMilliseconds);
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        cover_->setBefore(beforeFade_, value.toDouble());
    });
    connect(&fade_, &QAbstractAnimation::finished, this, [this] {
        beforeFade_ = QPixmap();
        cover_->setBefore(QPixmap(), 0);
    });

    // --- Right: the order, section by section ---
    auto* rightColumn = new QWidget(this);
    rightColumn->setFixedWidth(rightWidth);
    auto* right = new QVBoxLayout(rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(rightSpacing);

    // 1. The print: its header, the frames of a framed poster, the copies.
    auto* print = new QVBoxLayout;
    print->setSpacing(printSpacing);
    if (panel_.canChangeSize()) {
        changeSize_ = new QuietLink(ui::localized("Change size…"), true,
                                    [this] { panel_.setShowingSizes(!panel_.showingSizes()); }, rightColumn);
        changeSize_->setObjectName(QStringLiteral("changeSize"));
    }
    packageHeader_ = new PackageHeader(panel_, changeSize_, rightColumn);
    print->addWidget(packageHeader_);
    if (panel_.package() == Package::framed) {
        auto* frames = new QHBoxLayout;
        frames->setSpacing(printSpacing);
        for (const std::string& id : Catalog::printFrames()) {
            if (id == "none")
                continue;
            const QString frame = QString::fromStdString(id);
            auto* tile = new ContentButton(rightColumn);
            tile->setObjectName(frame);
            tile->setAccessibleName(PrintOrderSheet::frameName(frame));
            auto* inside = new QVBoxLayout(tile);
            inside->setContentsMargins(0, tilePadding, 0, tilePadding);
            inside->setSpacing(tileSpacing);
            auto* poster = new FramedPoster({panel_.previewURL(), frame, panel_.aspect(), false, tileMoulding, tileShare},
                                            tile);
            poster->setFixedSize(frameTileWidth, frameTileHeight);
            inside->addWidget(poster, 0, Qt::AlignHCenter);
            auto* name = new FittingLabel(PrintOrderSheet::frameName(frame), tileLabelScale, tile);
            name->setFont(PlatformText::caption());
            inside->addWidget(name);
            connect(tile, &QAbstractButton::clicked, this, [this, frame] { panel_.setFramedFrame(frame); });
            frames->addWidget(tile, 1);
            frameTiles_.push_back(tile);
            tilePosters_.push_back(poster);
        }
        print->addLayout(frames);
    }
    copies_ = new CopiesRow(panel_, rightColumn);
    print->addWidget(copies_);
    right->addLayout(print);

    // 2. Where the poster goes.
    address_ = new DeliveryAddressSection(panel_, rightColumn);
    right->addWidget(address_);
    // 3. The offers and their prices.
    offers_ = new PrintOffersSection(panel_, rightColumn);
    right->addWidget(offers_);
    // 4. The gift note, the note for support, the gift code with its receipt, and their links.
    details_ = new OrderDetailsSection(panel_, rightColumn);
    right->addWidget(details_);
    // 5. The panel's message.
    message_ = orderText(QString(), PlatformText::callout(), StudioPalette::red, rightColumn);
    message_->setObjectName(QStringLiteral("message"));
    right->addWidget(message_);
    // 6. What we promise.
    promises_ = new PromiseStrip(rightColumn);
    right->addWidget(promises_);
    // 7. The order summary with the consents under it, once the chosen offer has a price.
    summary_ = new OrderSummarySection(panel_, rightColumn);
    right->addWidget(summary_);
    // 8. What is still missing, and the pay button.
    payRow_ = new PayRow(panel_, rightColumn);
    right->addWidget(payRow_);
    // 9. Where paying goes on, and how.
    auto* next = new QVBoxLayout;
    next->setSpacing(noteSpacing);
    next->addWidget(orderText(ui::localized("Next: Stripe’s secure page, here in the app."), PlatformText::body(),
                              StudioPalette::secondaryInk, rightColumn));
    paymentMethods_ = new PaymentMethodLabels(nullptr, rightColumn);
    next->addWidget(paymentMethods_);
    right->addLayout(next);
    right->addStretch(1);
    columns->addWidget(rightColumn, 0, Qt::AlignTop);
    columns->addStretch(0);

    connect(&panel_, &PrintOrderPanel::printChanged, this, &PrintOrderPanelView::followPrint);
    connect(&panel_, &PrintOrderPanel::showingSizesChanged, this, &PrintOrderPanelView::followSizes);
    connect(&panel_, &PrintOrderPanel::messageChanged, this, &PrintOrderPanelView::followMessage);
    connect(&panel_, &PrintOrderPanel::stageChanged, this, &PrintOrderPanelView::followStage);
    followPrint();
    followMessage();
}

PrintOrderPanelView::~PrintOrderPanelView()
{
    if (sizePopover_ != nullptr)
        delete sizePopover_.data();
    if (stageSheet_ != nullptr)
        delete stageSheet_.data();
}

PrintOrderStageSection* PrintOrderPanelView::stageSection() const { return stageSection_; }

void PrintOrderPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        panel_.appear();
}

void PrintOrderPanelView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        panel_.disappear();
}

void PrintOrderPanelView::keyPressEvent(QKeyEvent* event)
{
    // Return pays, as a dialog's default button does, from wherever the focus is in the form; a field
    // that takes Return itself (the address search) has had it first.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && payRow_->payFromKeyboard()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PrintOrderPanelView::followPrint()
{
    FramedPoster::Fields shown = preview_->fields();
    const QString frame = panel_.frame();
    if (frame != shown.frame && preview_->isVisible() && !ReducedMotion::shared().isReduced()) {
        beforeFade_ = preview_->grab();
        fade_.stop();
        fade_.start();
    }
    shown.preview = panel_.previewURL();
    shown.frame = frame;
    shown.aspect = panel_.aspect();
    preview_->setFields(shown);

    for (std::size_t index = 0; index < frameTiles_.size(); ++index) {
        QAbstractButton& tile = *frameTiles_[index];
        const bool chosen = tile.objectName() == frame;
        ChoiceTile::apply(tile, chosen, frameTileCornerRadius);
        setAccessibleValue(tile, chosen ? ui::localized("chosen") : QString());
        FramedPoster::Fields small = tilePosters_[index]->fields();
        small.preview = shown.preview;
        small.aspect = shown.aspect;
        tilePosters_[index]->setFields(small);
    }
}

void PrintOrderPanelView::followSizes()
{
    if (!panel_.showingSizes()) {
        if (sizePopover_ != nullptr)
            sizePopover_->close();
        return;
    }
    if (sizePopover_ != nullptr || changeSize_ == nullptr)
        return;
    auto* popover = new SidebarPopover(*changeSize_, PrintSizeChooser::width);
    popover->setObjectName(QStringLiteral("sizePopover"));
    auto* inside = new QVBoxLayout(popover);
    inside->setContentsMargins(0, 0, 0, 0);
    sizeChooser_ = new PrintSizeChooser(panel_, popover);
    inside->addWidget(sizeChooser_);
    // However it closes (a row, a press outside, Escape), the panel hears that it is closed.
    connect(popover, &SidebarPopover::closed, this, [this, popover] {
        if (sizePopover_ == popover) {
            sizePopover_ = nullptr;
            sizeChooser_ = nullptr;
        }
        panel_.setShowingSizes(false);
    });
    sizePopover_ = popover;
    popover->open();
    // It hangs above the link, pointing down at it, where the screen has room above.
    const QPoint above = changeSize_->mapToGlobal(
        QPoint(changeSize_->width() / 2 - popover->width() / 2, -SidebarPopover::gap - popover->height()));
    if (changeSize_->screen() == nullptr || above.y() >= changeSize_->screen()->availableGeometry().top())
        popover->move(popover->x(), above.y());
}

void PrintOrderPanelView::followMessage()
{
    // Every failure reaches the buyer in the words of the friendly error text.
    const auto& text = panel_.message();
    message_->setText(text ? ErrorText::friendly(*text) : QString());
    message_->setVisible(text.has_value());
}

void PrintOrderPanelView::followStage()
{
    const auto& stage = panel_.stage();
    if (!stage) {
        if (stageSheet_ != nullptr)
            stageSheet_->finish();
        return;
    }
    const int width = stage->kind() == PrintOrderSheet::Stage::Kind::paying ? stagePayingWidth : stageWidth;
    if (stageSheet_ == nullptr) {
        auto* sheet = new StudioSheet(*window(), false);
        sheet->setObjectName(QStringLiteral("stageSheet"));
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("stage"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(stagePadding, stagePadding, stagePadding, stagePadding);
        column->setSpacing(stageSpacing);
        // The stage of the checkout (the payment page, the preparing and the unsent print file), whose
        // own controls end the sheet.
        stageSection_ = new PrintOrderStageSection(panel_, content);
        column->addWidget(stageSection_);
        sheet->setContent(content);
        stageSheet_ = sheet;
        // Ended from its own content: the checkout's stage is over.
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            if (stageSheet_ == sheet)
                stageSheet_ = nullptr;
            sheet->deleteLater();
            panel_.setStage(std::nullopt);
        });
        sheet->open();
    }
    if (stageSection_ != nullptr)
        stageSection_->showStage();
    stageSheet_->content()->setFixedWidth(width);
    stageSheet_->adjustSize();
}

}  // namespace rirazovar
