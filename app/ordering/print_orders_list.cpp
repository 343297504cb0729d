#include "app/ordering/print_orders_list.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>
#include <utility>

#include "app/base/localized.h"
#include "app/base/print_order_sheet.h"
#include "app/base/task_cancellation.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/ordering/purchases.h"
#include "app/session/print_orders.h"
#include "app/session/studio_session.h"
#include "app/studio/studio_views.h"
#include "engine/core/json_members.h"
#include "engine/core/url.h"

namespace rirazovar {

namespace {

constexpr int rowSpacing = 8;
constexpr int lineSpacing = 2;

QLabel* textLine(const QString& text, const QFont& font, std::optional<AdaptiveColour> colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    if (colour)
        keepTextColour(*label, *colour);
    return label;
}

QString member(const JSON& record, std::string_view key)
{
    return QString::fromStdString(stringMember(record, key).value_or(""));
}

}  // namespace

// One appearance's walk over the orders: the checkouts to ask about, newest first, and the flag that
// ends it.
struct PrintOrdersList::Walk {
    std::shared_ptr<TaskCancellation> cancellation = std::make_shared<TaskCancellation>();
    std::vector<std::string> checkouts;
    std::size_t next = 0;
};

PrintOrdersList::PrintOrdersList(StudioSession& session, QWidget* parent)
    : QWidget(parent), session_(session), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(rowSpacing);
    recordOrder = [](StudioSession& session, const JSON& update) { session.recordPrintOrder(update); };
    connect(&session_, &StudioSession::printOrdersChanged, this, &PrintOrdersList::reload);
    reload();
}

PrintOrdersList::~PrintOrdersList()
{
    if (walk_)
        walk_->cancellation->cancel();
}

bool PrintOrdersList::followed(const JSON& record)
{
    const auto orderStatus = stringMember(record, "order_status");
    if (orderStatus == "delivered" || orderStatus == "cancelled")
        return false;
    const auto status = stringMember(record, "status");
    if (status == "expired" || status == "refunded")
        return false;
    return stringMember(record, "checkout_id").has_value();
}

std::optional<QUrl> PrintOrdersList::trackingURL(const JSON& record)
{
    const auto text = stringMember(record, "tracking_url");
    const auto url = text ? Url::parse(*text) : std::nullopt;
    if (!url || !url->isPlainHTTPS())
        return std::nullopt;
    return QUrl(QString::fromStdString(url->text()));
}

void PrintOrdersList::reload()
{
    for (const Row& row : rows_)
        delete row.title->parentWidget();
    rows_.clear();

    QFont titleFont = PlatformText::body();
    titleFont.setWeight(QFont::Medium);
    const QFont caption = PlatformText::caption();
    const QFont mono = PlatformText::sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), PlatformText::pixels(caption));

    for (const JSON& record : readPrintOrders(session_.store().data())) {
        Row row;
        row.checkoutID = member(record, "checkout_id");
        auto* box = new QWidget(this);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(lineSpacing);

        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        const QString title =
            member(record, "paper") + QStringLiteral(" · ") + PrintOrderSheet::frameName(member(record, "frame"));
        row.title = textLine(title, titleFont, std::nullopt, box);
        row.title->setObjectName(QStringLiteral("orderTitle"));
        head->addWidget(row.title);
        head->addStretch(1);
        if (const auto number = stringMember(record, "order_number")) {
            row.orderNumber = textLine(QString::fromStdString(*number), mono, StudioPalette::secondaryInk, box);
            row.orderNumber->setObjectName(QStringLiteral("orderNumber"));
            row.orderNumber->setTextInteractionFlags(Qt::TextSelectableByMouse);
            head->addWidget(row.orderNumber);
        }
        lines->addLayout(head);

        row.status = textLine(PrintOrderSheet::statusText(record), caption, StudioPalette::secondaryInk, box);
        row.status->setObjectName(QStringLiteral("orderStatus"));
        lines->addWidget(row.status);

        if (const auto url = trackingURL(record)) {
            row.track = new StudioLink(ui::localized("Track the parcel"), box);
            row.track->setObjectName(QStringLiteral("trackParcel"));
            row.track->setFont(caption);
            row.track->setProperty("url", *url);
            connect(row.track, &QAbstractButton::clicked, this, [address = *url] { QDesktopServices::openUrl(address); });
            lines->addWidget(row.track, 0, Qt::AlignLeft);
        }
        column_->addWidget(box);
        rows_.push_back(row);
    }
}

void PrintOrdersList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    reload();
    startWalk();
}

void PrintOrdersList::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        endWalk();
}

void PrintOrdersList::startWalk()
{
    endWalk();
    walk_ = std::make_shared<Walk>();
    // The session's refresh comes first: the walk then reads the orders as it left them.
    session_.refreshPrintOrders().then(this, [this, walk = walk_] {
        if (walk != walk_ || walk->cancellation->isCancelled())
            return;
        for (const JSON& record : readPrintOrders(session_.store().data())) {
            if (followed(record))
                walk->checkouts.push_back(*stringMember(record, "checkout_id"));
        }
        askNext(walk);
    });
}

void PrintOrdersList::endWalk()
{
    if (!walk_)
        return;
    std::exchange(walk_, nullptr)->cancellation->cancel();
    emit refreshFinished();
}

void PrintOrdersList::askNext(const std::shared_ptr<Walk>& walk)
{
    if (walk != walk_ || walk->cancellation->isCancelled())
        return;
    if (walk->next >= walk->checkouts.size()) {
        walk_ = nullptr;
        emit refreshFinished();
        return;
    }
    const std::string checkout = walk->checkouts[walk->next++];
    Purchases::checkoutStatus(checkout, walk->cancellation)
        .then(this,
              [this, walk, checkout](const JSON& answer) {
                  if (walk != walk_)
                      return;
                  if (!PrintOrderSheet::isAbout(answer, checkout) || !recordOrder)
                      return;
                  recordOrder(session_, PrintOrderSheet::orderUpdate(answer));
                  reload();
              })
        .onFailed(this,
                  [] {
                      // A failed request or merge is passed over; the next appearance asks again.
                  })
        .then(this, [this, walk] { askNext(walk); });
}

void registerPrintOrdersList(StudioViews& views)
{
    views.printOrdersList = [](StudioSession& session) { return new PrintOrdersList(session); };
}

}  // namespace rirazovar
