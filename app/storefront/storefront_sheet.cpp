#include "app/storefront/storefront_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "app/base/localized.h"
#include "app/base/paper_system.h"
#include "app/base/print_order_sheet.h"
#include "app/base/qt_text.h"
#include "app/base/studio_prefs.h"
#include "app/look/rounded_box.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/ordering/order_text.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/print_order_panel_view.h"
#include "app/session/studio_session.h"
#include "app/storefront/package_matrix.h"
#include "app/storefront/wrapped_page.h"
#include "app/studio/quiet_link.h"
#include "app/studio/studio_divider.h"
#include "app/studio/studio_sheet.h"
#include "engine/core/json_members.h"
#include "engine/print/catalog.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

// The order states that say more than the arrival recorded at checkout.
constexpr std::string_view settledStates[] = {"shipped", "delivered", "cancelled", "failed"};

bool isPrintSize(const std::string& paper)
{
    const std::vector<std::string> sizes = Catalog::printSizes();
    return std::find(sizes.begin(), sizes.end(), paper) != sizes.end();
}

// The column of the scrolling area: at most so wide, centred in the width it is given.
QWidget* centredColumn(QWidget* column, QWidget* parent)
{
    auto* page = new WrappedPage(parent);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(StorefrontSheet::horizontalPadding, StorefrontSheet::columnPadding,
                            StorefrontSheet::horizontalPadding, StorefrontSheet::columnPadding);
    row->setSpacing(0);
    row->addStretch(0);
    column->setParent(page);
    column->setMaximumWidth(StorefrontSheet::columnMaximumWidth);
    row->addWidget(column, 1, Qt::AlignTop);
    row->addStretch(0);
    return page;
}

}  // namespace

StorefrontSheet::StorefrontSheet(StudioSession& session, bool embedded, Outside outside, QWidget* parent)
    : QWidget(parent), session_(session), embedded_(embedded), outside_(std::move(outside))
{
    setObjectName(QStringLiteral("storefront"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tintWithInk(*this);
    setAutoFillBackground(true);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // 1. The header: the headline and its line, and "All prices…".
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(horizontalPadding, headerTop, horizontalPadding, headerBottom);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(headlineSpacing);
    // For translators: "gift?" is the italic ending of "Which gift?": its last word and the question mark.
    auto* headline = new StudioLabel(studioHeadline(ui::localized("Which gift?"), ui::localized("gift?"), headlineSize),
                                     header);
    headline->setObjectName(QStringLiteral("headline"));
    headline->setHeading(true);
    titles->addWidget(headline);
    titles->addWidget(orderText(ui::localized("Your mosaic as it will arrive."), PlatformText::body(),
                                StudioPalette::secondaryInk, header));
    headerRow->addLayout(titles, 1);
    allPrices_ = new QPushButton(ui::localized("All prices…"), header);
    allPrices_->setObjectName(QStringLiteral("allPrices"));
    connect(allPrices_, &QPushButton::clicked, this, [this] {
        if (outside_.showPricing)
            outside_.showPricing();
    });
    headerRow->addWidget(allPrices_, 0, Qt::AlignTop);
    stack->addWidget(header);
    stack->addWidget(new StudioDivider(this));

    // 2. The scrolling column.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("storefrontScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(columnSpacing);

    // The take-away card: a rounded surface washed with the accent.
    auto* card = new RoundedBox(StudioPalette::coral.withOpacity(cardOpacity), cardCornerRadius, content);
    card->setObjectName(QStringLiteral("takeAway"));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    rows->setSpacing(cardSpacing);
    auto* downloads = new QHBoxLayout;
    downloads->setSpacing(downloadSpacing);
    printFile_ = new QPushButton(ui::localized("Download the print file"), card);
    printFile_->setObjectName(QStringLiteral("downloadPrintFile"));
    connect(printFile_, &QPushButton::clicked, this, &StorefrontSheet::downloadPrintFile);
    downloads->addWidget(printFile_);
    printerPDF_ = new QPushButton(card);
    printerPDF_->setObjectName(QStringLiteral("downloadPrinterPDF"));
    connect(printerPDF_, &QPushButton::clicked, &session_, &StudioSession::downloadPrinterPDF);
    downloads->addWidget(printerPDF_);
    play_ = new QPushButton(ui::localized("Play on this computer"), card);
    play_->setObjectName(QStringLiteral("play"));
    play_->setVisible(static_cast<bool>(outside_.openShow));
    connect(play_, &QPushButton::clicked, this, [this] {
        if (outside_.openShow)
            outside_.openShow(session_.project());
    });
    downloads->addWidget(play_);
    downloads->addStretch(1);
    rows->addLayout(downloads);

    orderRow_ = new QWidget(card);
    orderRow_->setObjectName(QStringLiteral("orderRow"));
    auto* orderLine = new QHBoxLayout(orderRow_);
    orderLine->setContentsMargins(0, 0, 0, 0);
    orderLine->setSpacing(orderRowSpacing);
    orderSummary_ = orderText(QString(), PlatformText::callout(), std::nullopt, orderRow_);
    orderSummary_->setObjectName(QStringLiteral("orderSummary"));
    orderSummary_->setWordWrap(false);
    orderLine->addWidget(orderSummary_, 0, Qt::AlignVCenter);
    seeOrder_ = new QuietLink(ui::localized("See the order"), true, [this] { seeOrder(); }, orderRow_);
    seeOrder_->setObjectName(QStringLiteral("seeOrder"));
    orderLine->addWidget(seeOrder_, 0, Qt::AlignVCenter);
    orderLine->addStretch(1);
    rows->addWidget(orderRow_);

    printNote_ = orderText(ui::localized("The print is prepared first (a few minutes); the download starts it."),
                           PlatformText::caption(), StudioPalette::secondaryInk, card);
    printNote_->setObjectName(QStringLiteral("printNote"));
    rows->addWidget(printNote_);
    column->addWidget(card);

    // The packages side by side, then what the chosen one leads to.
    matrix_ = new PackageMatrix(
        session_, {[this] { return package_; }, [this](Package chosen) { setPackage(chosen); }},
        [this] { return framedFrame_; }, content);
    column->addWidget(matrix_);
    column->addWidget(new StudioDivider(content));
    detail_ = new QWidget(content);
    detail_->setObjectName(QStringLiteral("packageDetail"));
    auto* detailLayout = new QVBoxLayout(detail_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    column->addWidget(detail_);
    column->addStretch(1);
    scroll->setWidget(centredColumn(content, nullptr));
    stack->addWidget(scroll, 1);

    connect(&session_, &StudioSession::layoutChanged, this, [this] {
        followCard();
        followDetail();
    });
    connect(&session_, &StudioSession::jobChanged, this, &StorefrontSheet::followCard);
    connect(&session_, &StudioSession::printOrdersChanged, this, &StorefrontSheet::followCard);
    followCard();
    followDetail();
}

StorefrontSheet::~StorefrontSheet()
{
    if (exampleSheet_)
        exampleSheet_->deleteLater();
}

// --- State ---

void StorefrontSheet::setPackage(std::optional<Package> package)
{
    if (package == package_)
        return;
    package_ = package;
    matrix_->follow();
    followDetail();
    emit packageChanged();
}

void StorefrontSheet::setFramedFrame(const QString& frame)
{
    if (frame == framedFrame_)
        return;
    framedFrame_ = frame;
    matrix_->follow();
    emit framedFrameChanged();
}

void StorefrontSheet::setShowingExample(bool showing)
{
    if (showing == showingExample())
        return;
    if (!showing) {
        exampleSheet_->finish();
        return;
    }
    if (!outside_.exampleSheet)
        return;
    auto* sheet = new StudioSheet(*window(), true);
    sheet->setObjectName(QStringLiteral("exampleSheet"));
    sheet->setContent(outside_.exampleSheet(session_, *sheet));
    exampleSheet_ = sheet;
    // However the sheet ends (its own controls, Escape, the window's close button), showing ends with it.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (exampleSheet_ == sheet) {
            exampleSheet_ = nullptr;
            emit showingExampleChanged();
        }
        sheet->deleteLater();
    });
    sheet->open();
    emit showingExampleChanged();
}

// --- Worked out ---

std::string StorefrontSheet::paper(const JSON& layout) { return stringMember(layout, "paper").value_or("A2"); }

QString StorefrontSheet::printFileName(const QString& slug, const JSON& layout)
{
    return slug + u'-' + qtext(paper(layout)) + QStringLiteral("-300ppi.png");
}

QString StorefrontSheet::orderSummary(const JSON::Array& records)
{
    if (records.empty())
        return {};
    const auto count = static_cast<std::int64_t>(records.size());
    // For translators: %lld is the number of orders.
    QString summary = ui::localizedCount("%lld orders", static_cast<double>(count), {QLocale().toString(count)});
    const JSON& newest = records.front();
    const std::optional<std::string> state = stringMember(newest, "order_status");
    const bool settled =
        state && std::find(std::begin(settledStates), std::end(settledStates), *state) != std::end(settledStates);
    std::optional<QString> status;
    if (settled || stringMember(newest, "status") == "refunded")
        status = PrintOrderSheet::statusText(newest);
    else if (const auto arrival = PrintOrderPanel::recordedArrival(newest))
        status = arrival;
    else if (const auto recorded = stringMember(newest, "arrival"); recorded && !recorded->empty())
        // An order recorded before its delivery days were kept holds its arrival only as the text written
        // at checkout: that text is what it knows of when the poster arrives. An empty one says nothing,
        // and the count stands alone.
        status = qtext(*recorded);
    if (status)
        summary += QStringLiteral(" · ") + *status;
    return summary;
}

std::optional<std::filesystem::path> StorefrontSheet::printFile() const
{
    return session_.localURL(memberOrNull(session_.layout(), "print"));
}

// --- Actions ---

void StorefrontSheet::downloadPrintFile()
{
    const auto file = printFile();
    // Without the print file the button starts making it; once the layout names it, it downloads it.
    if (!file) {
        session_.prepareFullResolutionPrint();
        return;
    }
    session_.download(file, printFileName(session_.posterSlug(), session_.layout()));
}

void StorefrontSheet::changeSize()
{
    setStudioPref(QStringLiteral("studio.moreOptions"), QStringLiteral("1"));
    session_.setStep(JourneyStep::mosaic);
}

void StorefrontSheet::seeOrder()
{
    session_.setRequestedTab(QStringLiteral("mosaic"));
    session_.setStep(JourneyStep::mosaic);
}

void StorefrontSheet::preselectFrame()
{
    const QString frame = session_.orderFrame();
    if (frame == QLatin1String("none"))
        return;
    const std::vector<std::string> frames = Catalog::printFrames();
    if (std::find(frames.begin(), frames.end(), frame.toStdString()) == frames.end())
        return;
    setPackage(Package::framed);
    setFramedFrame(frame);
    if (orderModel_)
        orderModel_->followFramedFrame();
}

void StorefrontSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Coming on screen again is a new storefront: the choices start over, then the session's frame.
    setShowingExample(false);
    setPackage(std::nullopt);
    setFramedFrame(QStringLiteral("black"));
    preselectFrame();
}

// --- What it shows ---

void StorefrontSheet::followCard()
{
    const StudioSession::Job& job = session_.job();
    const bool hasPrint = printFile().has_value();
    const bool exporting = job.busy && job.action == QStringLiteral("export-pdf");
    printerPDF_->setText(exporting ? ui::localized("Exporting printer PDF…") : ui::localized("Download the printer PDF"));
    printerPDF_->setEnabled(hasPrint && !job.busy);

    const JSON::Array orders = session_.printOrders();
    orderRow_->setVisible(!orders.empty());
    orderSummary_->setText(orderSummary(orders));
    printNote_->setVisible(!hasPrint);
}

void StorefrontSheet::clearDetail()
{
    for (QWidget* child : detail_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    if (orderModel_)
        orderModel_->deleteLater();
    prompt_ = nullptr;
    sizeNote_ = nullptr;
    orderModel_ = nullptr;
    orderPanel_ = nullptr;
    exampleLink_ = nullptr;
}

void StorefrontSheet::followDetail()
{
    const JSON& layout = session_.layout();
    const std::string paper = StorefrontSheet::paper(layout);
    const bool printable = isPrintSize(paper);
    const bool portrait = Engine::isPortrait(layout);
    const QString sizeLabel = PaperSystem::sizeLabel(paper, portrait);
    QString key;
    if (package_)
        key = qtext(package_->id()) + (printable ? QStringLiteral(":order") : QStringLiteral(":note:") + sizeLabel);
    if (shownDetail_ == key)
        return;
    shownDetail_ = key;
    clearDetail();
    auto* layoutOfDetail = detail_->layout();

    if (!package_) {
        prompt_ = orderText(ui::localized("Choose a package above to see the price, delivery and how to pay."),
                            PlatformText::callout(), StudioPalette::secondaryInk, detail_);
        prompt_->setObjectName(QStringLiteral("prompt"));
        layoutOfDetail->addWidget(prompt_);
        prompt_->show();
        return;
    }

    if (!printable) {
        sizeNote_ = new QWidget;
        sizeNote_->setObjectName(QStringLiteral("sizeNote"));
        sizeNote_->setMaximumWidth(sizeNoteMaximumWidth);
        auto* note = new QVBoxLayout(sizeNote_);
        note->setContentsMargins(0, 0, 0, 0);
        note->setSpacing(sizeNoteSpacing);
        auto* top = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new StudioLabel({{qtext(package_->name()), StudioFont::studioSmallTitle(), StudioPalette::headlineInk}},
                                     sizeNote_);
        name->setObjectName(QStringLiteral("packageName"));
        texts->addWidget(name);
        // For translators: %@ is the poster's size, "A2 · 42 × 59 cm".
        QLabel* notPrinted = orderText(ui::localized("%@ is not a print size", {sizeLabel}), PlatformText::callout(),
                                       StudioPalette::secondaryInk, sizeNote_);
        notPrinted->setObjectName(QStringLiteral("notPrinted"));
        texts->addWidget(notPrinted);
        top->addLayout(texts, 1);
        auto* change = new QPushButton(ui::localized("Change size…"), sizeNote_);
        change->setObjectName(QStringLiteral("changeSize"));
        connect(change, &QPushButton::clicked, this, &StorefrontSheet::changeSize);
        top->addWidget(change, 0, Qt::AlignTop);
        note->addLayout(top);
        QStringList sizes;
        for (const std::string& size : Catalog::printSizes())
            sizes << qtext(Engine::paperLabel(size));
        // For translators: %@ lists the print sizes, "70 × 100 cm · 50 × 70 cm".
        QLabel* list = orderText(ui::localized("Printed posters come in %@. Change the size on the Fine-tune step; the "
                                               "photos you chose stay in.",
                                               {sizes.join(QStringLiteral(" · "))}),
                                 PlatformText::callout(), StudioPalette::secondaryInk, sizeNote_);
        list->setObjectName(QStringLiteral("printSizes"));
        note->addWidget(list);
        // At most so wide at the leading edge: a row, since a column would measure the note at its own
        // width.
        auto* frame = new QWidget(detail_);
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(sizeNote_, 1);
        row->addStretch(0);
        layoutOfDetail->addWidget(frame);
        frame->show();
        return;
    }

    orderModel_ = new PrintOrderPanel(
        session_, [this] { changeSize(); }, *package_,
        {[this] { return framedFrame_; }, [this](const QString& frame) { setFramedFrame(frame); }}, nullptr, this);
    if (outside_.exampleSheet) {
        exampleLink_ = new QuietLink(ui::localized("Watch an example of the Immersive video"), true,
                                     [this] { setShowingExample(true); });
        exampleLink_->setObjectName(QStringLiteral("watchExample"));
    }
    orderPanel_ = new PrintOrderPanelView(*orderModel_, exampleLink_, detail_);
    layoutOfDetail->addWidget(orderPanel_);
    orderPanel_->show();
}

}  // namespace rirazovar
