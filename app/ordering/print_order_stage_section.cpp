#include "app/ordering/print_order_stage_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/task_cancellation.h"
#include "app/look/readable_width.h"
#include "app/look/sheet_header.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/ordering/order_text.h"
#include "app/ordering/payment_panel.h"
#include "app/ordering/payment_panel_view.h"
#include "app/ordering/print_order_panel.h"
#include "app/studio/busy_spinner.h"

namespace rirazovar {

PrintOrderStageSection::PrintOrderStageSection(PrintOrderPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    setObjectName(QStringLiteral("stageSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A checkout that changes under the paying stage brings its own page.
    connect(&panel_, &PrintOrderPanel::checkoutChanged, this, &PrintOrderStageSection::showStage);
}

PrintOrderStageSection::~PrintOrderStageSection() { endWatch(); }

QSize PrintOrderStageSection::minimumSizeHint() const { return wrappedMinimumSize(*this, QWidget::minimumSizeHint()); }

void PrintOrderStageSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Another width, another least height.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

void PrintOrderStageSection::showStage()
{
    const auto& stage = panel_.stage();
    const auto& checkout = panel_.checkout();
    const std::optional<QUrl> page = checkout ? checkout->url : std::nullopt;
    const bool paying = stage && stage->kind() == Stage::Kind::paying;
    if (content_ != nullptr && stage == shownStage_ && (!paying || page == shownPage_))
        return;
    shownStage_ = stage;
    shownPage_ = page;

    endWatch();
    // The old content may be what called (a button of it): it goes once that call has returned.
    if (content_ != nullptr) {
        content_->hide();
        content_->deleteLater();
    }
    paymentPanel_ = nullptr;
    preparingText_ = nullptr;
    close_ = nullptr;
    tryAgain_ = nullptr;
    content_ = nullptr;
    if (stage) {
        switch (stage->kind()) {
        case Stage::Kind::preparing: content_ = preparingContent(stage->text()); break;
        case Stage::Kind::unsent: content_ = unsentContent(stage->text()); break;
        case Stage::Kind::paying: content_ = payingContent(); break;
        }
    }
    if (content_ == nullptr)
        content_ = new QWidget(this);
    layout()->addWidget(content_);
    content_->show();
    // The sheet takes the new content's height once its texts have been laid out at the sheet's width.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (QWidget* sheet = window(); sheet != nullptr && sheet != this)
                sheet->adjustSize();
        },
        Qt::QueuedConnection);
}

QWidget* PrintOrderStageSection::preparingContent(const QString& text)
{
    auto* row = new QWidget(this);
    row->setMinimumHeight(preparingMinimumHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(preparingSpacing);
    layout->addWidget(new BusySpinner(row), 0, Qt::AlignVCenter);
    // The session's and the checkout's own lines, shown as they come.
    preparingText_ = orderText(text, PlatformText::body(), std::nullopt, row);
    preparingText_->setObjectName(QStringLiteral("preparingText"));
    layout->addWidget(preparingText_, 1, Qt::AlignVCenter);
    return row;
}

QWidget* PrintOrderStageSection::unsentContent(const QString& reason)
{
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(unsentSpacing);
    // The reason is the failure's own text, as it came.
    layout->addWidget(new SheetHeader(ui::localized("Paid. The print file still has to go to the printer"), reason,
                                      QStringLiteral("exclamationmark.triangle.fill"), column));
    layout->addWidget(orderText(ui::localized("Your order is safe and waits for the file. Try again now, or close: it "
                                              "is sent by itself the next time this mosaic is open and online."),
                                PlatformText::body(), std::nullopt, column));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    close_ = new QPushButton(ui::localized("Close"), column);
    close_->setObjectName(QStringLiteral("closeOrder"));
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, [this] { panel_.finishOrder(); });
    row->addWidget(close_);
    tryAgain_ = new StudioFilledButton(ui::localized("Try again"), column);
    tryAgain_->setObjectName(QStringLiteral("tryAgain"));
    // Return presses it.
    tryAgain_->setDefault(true);
    // A hand-off of its own, bound to no view: it runs on when this section has gone.
    connect(tryAgain_, &QPushButton::clicked, &panel_, [panel = &panel_] { static_cast<void>(panel->handOverPrintFile()); });
    row->addWidget(tryAgain_);
    layout->addLayout(row);
    return column;
}

QWidget* PrintOrderStageSection::payingContent()
{
    const auto& checkout = panel_.checkout();
    if (!checkout || !checkout->url)
        return nullptr;
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Cancel ends the paying stage; the order form shows again with its message.
    auto* payment = new PaymentPanel(*checkout->url, checkout->id, panel_.message(),
                                     [panel = &panel_] { panel->setStage(std::nullopt); }, holder);
    connect(&panel_, &PrintOrderPanel::messageChanged, payment, [this, payment] { payment->setMessage(panel_.message()); });
    paymentPanel_ = new PaymentPanelView(*payment, holder);
    layout->addWidget(paymentPanel_);
    // The watch runs while the page shows.
    watch_ = std::make_shared<TaskCancellation>();
    static_cast<void>(panel_.pollPayment(watch_));
    return holder;
}

void PrintOrderStageSection::endWatch()
{
    if (watch_)
        watch_->cancel();
    watch_ = nullptr;
}

}  // namespace rirazovar
