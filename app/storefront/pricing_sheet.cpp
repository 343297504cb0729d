#include "app/storefront/pricing_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "app/base/localized.h"
#include "app/base/paper_system.h"
#include "app/base/print_order_sheet.h"
#include "app/base/qt_text.h"
#include "app/look/readable_width.h"
#include "app/look/sheet_header.h"
#include "app/look/studio_badge.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "app/ordering/delivery_countries.h"
#include "app/ordering/order_text.h"
#include "app/ordering/size_scale.h"
#include "app/storefront/check_row.h"
#include "app/storefront/wrapped_page.h"
#include "app/studio/studio_divider.h"
#include "app/studio/studio_sheet.h"
#include "engine/print/catalog.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

constexpr int headerTop = 24;
constexpr int headerBottom = 16;
constexpr int footerPadding = 14;
constexpr int titleSpacing = 2;
constexpr int headerRowSpacing = 8;
constexpr int priceSpace = 12;
constexpr int promisesTop = 4;
constexpr int sizeCellSpacing = 10;
constexpr int sizeLineSpacing = 1;

bool contains(const std::vector<std::string>& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// What a print of a size in a frame costs: none for a size the shop does not sell, or without a price.
std::optional<std::int64_t> printPrice(std::string_view size, std::string_view frame)
{
    return Catalog::packageCents(Package::printed, size, frame);
}

QFont blockFont(QFont::Weight weight)
{
    QFont font = PlatformText::sized(PlatformText::body(), 14);
    font.setWeight(weight);
    return font;
}

QFont pricingSemibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

// A section's title: the studio's section font in its ink, a heading for assistive technology.
StudioLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* title = new StudioLabel({{text, StudioFont::studioSmallTitle(), StudioPalette::headlineInk}}, parent);
    title->setHeading(true);
    return title;
}

// A line of explanation: the callout in the muted ink, wrapping, at a width that reads well.
QWidget* explanation(const QString& text, QWidget* parent, QLabel** label = nullptr)
{
    QLabel* line = orderText(text, PlatformText::callout(), StudioPalette::secondaryInk, nullptr);
    if (label != nullptr)
        *label = line;
    return readableWidth(line, parent);
}

// A promise: the check mark in the accent, then a line of explanation.
QWidget* checkRow(const QString& text, QWidget* parent)
{
    auto* row = new CheckRow(text, PlatformText::callout(), StudioPalette::secondaryInk,
                             PlatformText::pixels(PlatformText::caption()), StudioPalette::coral);
    return readableWidth(row, parent);
}

// A block: the title, the optional badge and the price on one baseline, then its lines and its promises.
PricingSheet::Block block(const QString& title, const std::optional<QString>& badge, const QString& price,
                          const std::vector<QString>& lines, const std::vector<QString>& checks, QWidget* parent)
{
    PricingSheet::Block made;
    made.widget = new QWidget(parent);
    auto* column = new QVBoxLayout(made.widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PricingSheet::blockSpacing);
    auto* header = new QHBoxLayout;
    header->setSpacing(headerRowSpacing);
    made.title = orderText(title, blockFont(QFont::DemiBold), StudioPalette::primaryLabel, made.widget);
    made.title->setObjectName(QStringLiteral("title"));
    made.title->setWordWrap(false);
    header->addWidget(made.title, 0, Qt::AlignBaseline);
    if (badge) {
        made.badge = new StudioBadge(*badge, made.widget);
        header->addWidget(made.badge, 0, Qt::AlignVCenter);
    }
    header->addSpacing(priceSpace - headerRowSpacing);
    header->addStretch(1);
    made.price = orderText(price, blockFont(QFont::Normal), StudioPalette::primaryLabel, made.widget);
    made.price->setObjectName(QStringLiteral("price"));
    made.price->setWordWrap(false);
    header->addWidget(made.price, 0, Qt::AlignBaseline);
    column->addLayout(header);
    for (const QString& text : lines) {
        QLabel* line = nullptr;
        column->addWidget(explanation(text, made.widget, &line));
        made.lines.push_back(line);
    }
    for (const QString& text : checks) {
        QWidget* row = checkRow(text, made.widget);
        column->addWidget(row);
        made.checks.push_back(row);
    }
    return made;
}

}  // namespace

// The scrolling column: it paints the highlight behind the printed package's block, reaching past the
// column's text on either side.
class PricingSheet::Content : public WrappedPage {
public:
    using WrappedPage::WrappedPage;

    void setHighlighted(QWidget* block) { highlighted_ = block; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (highlighted_ == nullptr)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(StudioPalette::butterWash.resolved());
        const QRect block(highlighted_->mapTo(this, QPoint(0, 0)), highlighted_->size());
        const QRectF shape = QRectF(block).adjusted(-highlightHorizontalPadding, 0, highlightHorizontalPadding, 0);
        painter.drawRoundedRect(shape, highlightCornerRadius, highlightCornerRadius);
    }

private:
    QWidget* highlighted_ = nullptr;
};

// --- The prices ---

std::vector<std::string> PricingSheet::frames(Package package)
{
    std::vector<std::string> frames = Catalog::printFrames();
    if (package == Package::printed)
        return contains(frames, "none") ? std::vector<std::string>{"none"} : std::vector<std::string>{};
    if (package != Package::framed)
        return {};
    std::erase(frames, "none");
    return frames;
}

std::optional<std::int64_t> PricingSheet::lowestPrice(Package package, std::string_view size)
{
    std::optional<std::int64_t> lowest;
    for (const std::string& frame : frames(package))
        if (const auto cents = printPrice(size, frame); cents && (!lowest || *cents < *lowest))
            lowest = cents;
    return lowest;
}

std::optional<PricingSheet::Row> PricingSheet::row(Package package, const std::string& everyday)
{
    std::optional<Row> found;
    for (const std::string& size : Catalog::sizesForThisRegion()) {
        const auto cents = lowestPrice(package, size);
        // The first size of the lowest price stays: a later one of the same price never replaces it.
        if (cents && (!found || *cents < found->from))
            found = Row{package, *cents, size, std::nullopt};
    }
    if (!found)
        return std::nullopt;
    if (everyday != found->smallest)
        if (const auto cents = lowestPrice(package, everyday))
            found->everyday = Everyday{everyday, *cents};
    return found;
}

std::vector<PricingSheet::Row> PricingSheet::rows()
{
    std::vector<Row> rows;
    const std::string everyday = Catalog::everydaySize();
    for (const Package package : {Package::printed, Package::framed})
        if (auto found = row(package, everyday))
            rows.push_back(std::move(*found));
    return rows;
}

std::vector<PricingSheet::FrameColumn> PricingSheet::frameColumns()
{
    const std::vector<std::string> framed = frames(Package::framed);
    // The absence of a price counts as a price of its own.
    bool uniform = true;
    for (const std::string& size : Catalog::printSizes()) {
        std::set<std::optional<std::int64_t>> prices;
        for (const std::string& frame : framed)
            prices.insert(Catalog::fromCents(size, frame));
        uniform = uniform && prices.size() < 2;
    }
    std::vector<FrameColumn> columns;
    if (contains(Catalog::printFrames(), "none"))
        columns.push_back({PrintOrderSheet::frameName(QStringLiteral("none")), "none"});
    if (uniform) {
        if (!framed.empty())
            columns.push_back({ui::localized("Framed"), framed.front()});
    } else {
        for (const std::string& frame : framed)
            columns.push_back({PrintOrderSheet::frameName(qtext(frame)), frame});
    }
    return columns;
}

QString PricingSheet::priceText(const Row& row)
{
    // For translators: %@ is the starting price, "€39".
    QString text = ui::localized("from %@", {PrintOrderSheet::price(row.from)});
    if (row.smallest)
        text += QStringLiteral(" · ") + qtext(Engine::paperLabel(*row.smallest));
    return text;
}

std::optional<QString> PricingSheet::everydayLine(const Row& row)
{
    if (!row.everyday)
        return std::nullopt;
    const QString everyday =
        qtext(Engine::paperLabel(row.everyday->size)) + u' ' + PrintOrderSheet::price(row.everyday->cents);
    // For translators: the first %@ is the smallest size, "50 × 70 cm"; the second the everyday size with
    // its price, "70 × 100 cm €59".
    return ui::localized("Smallest size %@ · %@", {qtext(Engine::paperLabel(row.smallest.value_or(""))), everyday});
}

int PricingSheet::drawingWidth(QSizeF world)
{
    if (world.height() <= 0)
        return 0;
    return static_cast<int>(std::lround(world.width() * drawingHeight / world.height()));
}

// --- The sheet ---

PricingSheet::PricingSheet(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PricingSheet"));
    setFixedSize(sheetWidth, sheetHeight);
    tintWithInk(*this);

    auto* sheet = new QVBoxLayout(this);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(horizontalPadding, headerTop, horizontalPadding, headerBottom);
    headerLayout->addWidget(new SheetHeader(ui::localized("Pricing"), ui::localized("Prices include VAT for buyers in the EU."),
                                            std::nullopt, header));
    sheet->addWidget(header);
    sheet->addWidget(new StudioDivider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pricingScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new Content;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(horizontalPadding, horizontalPadding, horizontalPadding, horizontalPadding);
    column->setSpacing(contentSpacing);

    // The packages: a block for each, the printed one highlighted, then the promises of every print.
    auto* packages = new QVBoxLayout;
    packages->setSpacing(partSpacing);
    packages->addWidget(sectionTitle(ui::localized("Packages"), content));
    for (const Row& row : rows()) {
        std::vector<QString> lines;
        std::optional<QString> badge;
        if (row.package == Package::printed) {
            badge = ui::localized("Our recommendation");
            lines = {ui::localized("A printed poster with the digital artwork, delivered to your door."),
                     ui::localized("Guests can write their wishes on it at the party, and it can be framed later.")};
        } else {
            lines = {ui::localized("A framed poster with the digital artwork: a finished gift, ready to hang.")};
        }
        if (const auto everyday = everydayLine(row))
            lines.push_back(*everyday);
        Block made = block(qtext(row.package.name()), badge, priceText(row), lines, {}, content);
        made.widget->setObjectName(QString::fromUtf8(row.package.id()));
        if (row.package == Package::printed) {
            made.widget->layout()->setContentsMargins(0, highlightVerticalPadding, 0, highlightVerticalPadding);
            content->setHighlighted(made.widget);
        }
        packages->addWidget(made.widget);
        packageBlocks_.push_back(made);
    }
    auto* promises = new QVBoxLayout;
    promises->setContentsMargins(0, promisesTop, 0, 0);
    promises->setSpacing(checkSpacing);
    // For translators: %@ names the delivery countries, "in NL, BE, DE, FR and the US".
    for (const QString& text :
         {ui::localized("Printed on heavyweight matte art paper, delivered to your door"),
          ui::localized("Framed or unframed; black, white or natural wood look"),
          ui::localized("Delivery included, %@. Faster delivery available at extra cost where the print partner offers it.",
                        {deliveryCountriesPhrase()}),
          ui::localized("You choose where it is printed and when it arrives; the price with delivery is shown before "
                        "you pay.")}) {
        promises_.push_back(checkRow(text, content));
        promises->addWidget(promises_.back());
    }
    packages->addLayout(promises);
    column->addLayout(packages);

    // Extra prints: every print size with its prices, each drawn beside the person at one scale.
    auto* extras = new QVBoxLayout;
    extras->setSpacing(partSpacing);
    auto* extrasHead = new QVBoxLayout;
    extrasHead->setSpacing(titleSpacing);
    extrasHead->addWidget(sectionTitle(ui::localized("Extra prints at fair print prices"), content));
    // A no-break space keeps "1.70 m" on one line.
    extrasHead->addWidget(explanation(ui::localized("More prints of the same mosaic cost the print alone. Starting "
                                                    "prices, VAT and delivery included. Each size is drawn to scale "
                                                    "beside a person of 1.70 m."),
                                      content));
    extras->addLayout(extrasHead);
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(gridColumnSpacing);
    grid_->setVerticalSpacing(gridRowSpacing);
    grid_->setColumnStretch(0, 1);
    const QFont heading = pricingSemibold(PlatformText::caption());
    grid_->addWidget(orderText(ui::localized("Size"), heading, StudioPalette::secondaryInk, content), 0, 0);
    const std::vector<FrameColumn> frameColumns = PricingSheet::frameColumns();
    for (std::size_t index = 0; index < frameColumns.size(); ++index) {
        QLabel* title = orderText(frameColumns[index].title, heading, StudioPalette::secondaryInk, content);
        title->setWordWrap(false);
        title->setAlignment(Qt::AlignRight);
        grid_->addWidget(title, 0, static_cast<int>(index) + 1, Qt::AlignRight);
    }
    const std::vector<std::string> sizes = Catalog::printSizes();
    const QSizeF world = SizeScale::world(sizes, false);
    const QSize drawing(drawingWidth(world), drawingHeight);
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        const std::string& size = sizes[index];
        const int gridRow = static_cast<int>(index) + 1;
        auto* cell = new QWidget(content);
        cell->setObjectName(QString::fromStdString(size));
        auto* cellRow = new QHBoxLayout(cell);
        cellRow->setContentsMargins(0, 0, 0, 0);
        cellRow->setSpacing(sizeCellSpacing);
        auto* scale = new SizeScale({size, false, {}, true, world}, cell);
        scale->setFixedSize(drawing);
        cellRow->addWidget(scale, 0, Qt::AlignVCenter);
        auto* labels = new QVBoxLayout;
        labels->setSpacing(sizeLineSpacing);
        labels->addWidget(orderText(qtext(Engine::paperLabel(size)), PlatformText::callout(), std::nullopt, cell));
        // An inch size says its size in centimetres too.
        if (const auto centimetres = Engine::centimetreLabel(size, false);
            !PaperSystem::isCentimetreSize(size) && centimetres && !centimetres->empty())
            labels->addWidget(orderText(qtext(*centimetres), PlatformText::caption(), StudioPalette::secondaryInk, cell));
        cellRow->addLayout(labels, 1);
        cellRow->setAlignment(labels, Qt::AlignVCenter);
        grid_->addWidget(cell, gridRow, 0);
        for (std::size_t frame = 0; frame < frameColumns.size(); ++frame) {
            const auto cents = printPrice(size, frameColumns[frame].frame);
            QLabel* price = orderText(cents ? PrintOrderSheet::price(*cents) : QStringLiteral("\u2014"),
                                      PlatformText::callout(), std::nullopt, content);
            price->setWordWrap(false);
            price->setAlignment(Qt::AlignRight);
            grid_->addWidget(price, gridRow, static_cast<int>(frame) + 1, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    extras->addLayout(grid_);
    column->addLayout(extras);

    column->addWidget(new StudioDivider(content));

    // The application itself.
    appBlock_ = block(ui::localized("The app"), std::nullopt, ui::localized("Free"), {},
                      {ui::localized("Make it and look at it as often as you like"),
                       ui::localized("Your own photos and files, iCloud links"),
                       ui::localized("Play on this computer, as often as you like")},
                      content);
    appBlock_.widget->setObjectName(QStringLiteral("app"));
    column->addWidget(appBlock_.widget);
    column->addStretch(1);
    scroll->setWidget(content);
    sheet->addWidget(scroll, 1);

    sheet->addWidget(new StudioDivider(this));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(horizontalPadding, footerPadding, horizontalPadding, footerPadding);
    footer->addStretch(1);
    close_ = new QPushButton(ui::localized("Close"), this);
    close_->setObjectName(QStringLiteral("close"));
    connect(close_, &QPushButton::clicked, this, &PricingSheet::dismiss);
    footer->addWidget(close_);
    sheet->addLayout(footer);
}

void PricingSheet::dismiss()
{
    // Ends the sheet it is shown in, as Escape does.
    if (auto* sheet = qobject_cast<StudioSheet*>(window()))
        sheet->finish();
    emit dismissed();
}

}  // namespace rirazovar
