#include "app/ordering/payment_panel_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/corner_cover.h"
#include "app/look/readable_width.h"
#include "app/look/sheet_header.h"
#include "app/look/sheet_scroll_view.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/ordering/order_text.h"
#include "app/ordering/payment_page.h"
#include "app/ordering/payment_panel.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/error_text_view.h"
#include "app/studio/quiet_link.h"
#include "show-support/window_notice.h"

namespace rirazovar {

namespace {

QLabel* statusText(const QString& text, QWidget* parent)
{
    return orderText(text, PlatformText::callout(), StudioPalette::secondaryInk, parent);
}

// A small spinner and a line of text, centred on each other.
QWidget* busyRow(const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    keepTextColour(*row, StudioPalette::secondaryInk);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(PaymentPanelView::rowSpacing);
    layout->addWidget(new BusySpinner(row), 0, Qt::AlignVCenter);
    layout->addWidget(statusText(text, row), 1, Qt::AlignVCenter);
    return row;
}

}  // namespace

// The page (or what stands in its place), clipped to its rounded frame with the hairline inside its edge.
class PaymentPanelView::PageFrame : public QWidget {
public:
    PageFrame(QWidget* content, QWidget* parent) : QWidget(parent)
    {
        content->setParent(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        new CornerCover(pageCornerRadius, StudioPalette::paper, StudioPalette::hairline, *this);
        setMinimumHeight(pageMinimumHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
};

PaymentPanelView::PaymentPanelView(PaymentPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    setObjectName(QStringLiteral("paymentPanel"));
    setFixedHeight(panelHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    // 1. The header.
    column->addWidget(new SheetHeader(ui::localized("Payment"), ui::localized("Secure payment by Stripe"),
                                      QStringLiteral("lock.fill"), this));

    // 2. The provider's page: every report of the page reaches the panel. Where no web view can start
    // (making one would end the whole program), the frame says so instead, and the browser stays.
    QWidget* content = nullptr;
    if (panel_.pageAvailable()) {
        page_ = new PaymentPage(
            panel_.url(), panel_.checkoutID(),
            [panel = &panel_](const PaymentPage::LoadState& state) { panel->setLoad(state); },
            [panel = &panel_] { panel->setFinished(); });
        content = page_;
    } else {
        content = makeWindowNotice(ui::localized("The payment page can’t start"), panel_.statusText(), nullptr);
        content->setObjectName(QStringLiteral("paymentUnavailable"));
    }
    column->addWidget(new PageFrame(content, this), 1);

    // 3. The status area: the status line, then the message.
    auto* status = new QWidget;
    statusColumn_ = new QVBoxLayout(status);
    statusColumn_->setContentsMargins(0, 0, 0, 0);
    statusColumn_->setSpacing(statusSpacing);
    message_ = statusText(QString(), status);
    message_->setObjectName(QStringLiteral("paymentMessage"));
    statusColumn_->addWidget(message_);
    column->addWidget(new SheetScrollView(statusMaximumHeight, status, this));

    // 4. The footer.
    auto* footer = new QHBoxLayout;
    browserLink_ = new QuietLink(ui::localized("Pay in the browser instead"), false,
                                 [panel = &panel_] { panel->openInBrowser(); }, this);
    browserLink_->setObjectName(QStringLiteral("payInBrowser"));
    footer->addWidget(browserLink_, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    cancel_ = new QPushButton(ui::localized("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelPayment"));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { panel_.close(); });
    footer->addWidget(cancel_, 0, Qt::AlignVCenter);
    column->addLayout(footer);
    // Escape anywhere in the sheet that holds the panel, the page included.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { panel_.close(); });

    connect(&panel_, &PaymentPanel::statusChanged, this, &PaymentPanelView::followStatus);
    connect(&panel_, &PaymentPanel::messageChanged, this, &PaymentPanelView::followMessage);
    connect(&panel_, &PaymentPanel::reloadsChanged, this, [this] {
        if (page_ != nullptr)
            page_->setReloadToken(panel_.reloads());
    });
    followStatus();
    followMessage();
}

void PaymentPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        panel_.appear();
}

void PaymentPanelView::followStatus()
{
    if (statusLine_ != nullptr) {
        statusLine_->hide();
        statusLine_->deleteLater();
    }
    retryBrowser_ = nullptr;
    retry_ = nullptr;
    QWidget* parent = message_->parentWidget();
    const PaymentPanel::Status status = panel_.status();
    const QString text = panel_.statusText();
    switch (status) {
    case PaymentPanel::Status::unavailable:
        // The frame says why there is no page; nothing is under way.
        statusLine_ = new QWidget(parent);
        break;
    case PaymentPanel::Status::paid:
    case PaymentPanel::Status::loading: statusLine_ = busyRow(text, parent); break;
    case PaymentPanel::Status::loaded: statusLine_ = readableWidth(statusText(text, nullptr), parent); break;
    case PaymentPanel::Status::slow:
    case PaymentPanel::Status::failed: {
        statusLine_ = new QWidget(parent);
        auto* lines = new QVBoxLayout(statusLine_);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(statusSpacing);
        if (status == PaymentPanel::Status::slow) {
            lines->addWidget(readableWidth(statusText(text, nullptr), statusLine_));
        } else {
            auto* error = new ErrorTextView(text, statusLine_);
            if (auto* friendly = error->findChild<QLabel*>(QStringLiteral("friendlyError")))
                friendly->setFont(PlatformText::callout());
            lines->addWidget(error);
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(rowSpacing);
        retryBrowser_ = new QPushButton(ui::localized("Pay in the browser instead"), statusLine_);
        retryBrowser_->setAutoDefault(false);
        connect(retryBrowser_, &QPushButton::clicked, this, [this] { panel_.openInBrowser(); });
        retry_ = new QPushButton(ui::localized("Try again"), statusLine_);
        retry_->setAutoDefault(false);
        connect(retry_, &QPushButton::clicked, this, [this] { panel_.retry(); });
        row->addWidget(retryBrowser_);
        row->addWidget(retry_);
        row->addStretch(1);
        lines->addLayout(row);
        break;
    }
    }
    statusLine_->setObjectName(QStringLiteral("paymentStatus"));
    statusColumn_->insertWidget(0, statusLine_);
    statusLine_->setVisible(status != PaymentPanel::Status::unavailable);
    browserLink_->setVisible(!panel_.statusOffersBrowser());
}

void PaymentPanelView::followMessage()
{
    const auto& text = panel_.message();
    message_->setText(text.value_or(QString()));
    message_->setVisible(text.has_value());
}

}  // namespace rirazovar
