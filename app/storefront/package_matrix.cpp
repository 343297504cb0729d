#include "app/storefront/package_matrix.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "app/base/localized.h"
#include "app/base/paper_system.h"
#include "app/base/print_order_sheet.h"
#include "app/base/qt_text.h"
#include "app/look/corner_cover.h"
#include "app/look/studio_badge.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/ordering/delivery_countries.h"
#include "app/ordering/order_text.h"
#include "app/ordering/read_as_one.h"
#include "app/session/studio_session.h"
#include "app/storefront/check_row.h"
#include "app/storefront/done_view.h"
#include "app/studio/choice_tile.h"
#include "app/studio/sidebar/accessible_value.h"
#include "engine/core/json_members.h"
#include "engine/print/catalog.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {

namespace {

QFont semibold(QFont font, double pixels)
{
    font = PlatformText::sized(std::move(font), pixels);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

// --- A column ---

bool operator==(const PackageColumn::Fields& a, const PackageColumn::Fields& b)
{
    const auto picture = [](const FramedPoster::Fields& p) {
        return std::tie(p.preview, p.frame, p.aspect, p.wall, p.mouldingShare, p.share);
    };
    return a.package == b.package && a.chosen == b.chosen && a.price == b.price && a.caption == b.caption &&
           a.parts == b.parts && picture(a.picture) == picture(b.picture);
}

PackageColumn::PackageColumn(Fields fields, std::function<void()> action, QWidget* parent)
    : ContentButton(parent), fields_(std::move(fields))
{
    setObjectName(QString::fromUtf8(fields_.package.id()));
    readAsOne(*this);
    ChoiceTile::apply(*this, fields_.chosen, cornerRadius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);

    // The picture with rounded corners, the badge over its top-leading corner.
    auto* pictureArea = new QWidget(this);
    pictureArea->setFixedHeight(pictureHeight);
    auto* pictureLayout = new QVBoxLayout(pictureArea);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    picture_ = new FramedPoster(fields_.picture, pictureArea);
    pictureLayout->addWidget(picture_);
    new CornerCover(pictureCornerRadius, ChoiceTile::lookFor(false, 0).fill, std::nullopt, *pictureArea);
    if (fields_.package == Package::recommended()) {
        badge_ = new StudioBadge(ui::localized("Our recommendation"), pictureArea);
        badge_->setGeometry(QRect(QPoint(badgeInset, badgeInset), badge_->sizeHint()));
        badge_->raise();
    }
    column->addWidget(pictureArea);
    column->addSpacing(2);

    // The name takes the tile's content colour: coral when chosen.
    name_ = orderText(qtext(fields_.package.name()), semibold(PlatformText::body(), 14), std::nullopt, this);
    name_->setObjectName(QStringLiteral("name"));
    column->addWidget(name_);

    auto* prices = new QVBoxLayout;
    prices->setContentsMargins(0, 2, 0, 0);
    prices->setSpacing(1);
    price_ = orderText(QString(), semibold(PlatformText::body(), 15), StudioPalette::primaryLabel, this);
    price_->setObjectName(QStringLiteral("price"));
    prices->addWidget(price_);
    caption_ = orderText(QString(), PlatformText::caption(), StudioPalette::secondaryInk, this);
    caption_->setObjectName(QStringLiteral("caption"));
    prices->addWidget(caption_);
    column->addLayout(prices);

    // Only the printed poster can take the guests' wishes; the framed column keeps the room unseen, so
    // that both lists of parts start on one line.
    const bool printed = fields_.package == Package::printed;
    note_ = orderText(ui::localized("Guests can write their wishes on it at the party, and it can be framed later."),
                      PlatformText::caption(), StudioPalette::primaryLabel.withOpacity(printed ? 1 : 0), this);
    note_->setObjectName(QStringLiteral("note"));
    column->addWidget(note_);

    parts_ = new QWidget(this);
    auto* parts = new QVBoxLayout(parts_);
    parts->setContentsMargins(0, 2, 0, 0);
    parts->setSpacing(partsSpacing);
    parts->addWidget(orderText(ui::localized("You get"), semibold(PlatformText::caption()), StudioPalette::primaryLabel,
                               parts_));
    column->addWidget(parts_);
    column->addStretch(1);

    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    follow();
}

void PackageColumn::setFields(Fields fields)
{
    if (fields == fields_)
        return;
    fields_ = std::move(fields);
    follow();
}

QString PackageColumn::accessibilityLabel(const Fields& fields)
{
    QStringList spoken{qtext(fields.package.name())};
    if (fields.price)
        spoken << *fields.price;
    spoken << fields.caption;
    return spoken.join(QStringLiteral(", "));
}

void PackageColumn::follow()
{
    ChoiceTile::apply(*this, fields_.chosen, cornerRadius);
    setAccessibleName(accessibilityLabel(fields_));
    setAccessibleValue(*this, fields_.chosen ? ui::localized("chosen") : QString());
    picture_->setFields(fields_.picture);
    price_->setText(fields_.price.value_or(QString()));
    price_->setVisible(fields_.price.has_value());
    caption_->setText(fields_.caption);

    // The parts change only with the language; rows are made again only then.
    std::vector<PackagePart> shown;
    for (QWidget* row : partRows_)
        shown.push_back({row->accessibleName()});
    if (shown == fields_.parts)
        return;
    for (QWidget* row : partRows_)
        delete row;
    partRows_.clear();
    for (const PackagePart& part : fields_.parts) {
        auto* row = new CheckRow(part.text, PlatformText::caption(), StudioPalette::secondaryInk,
                                 PlatformText::pixels(PlatformText::caption2()), StudioPalette::green, parts_);
        parts_->layout()->addWidget(row);
        row->show();
        partRows_.push_back(row);
    }
}

// --- The footer ---

PackageMatrixFooter::PackageMatrixFooter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("packageFooter"));
    // For translators: %@ names the delivery countries, "in NL, BE, DE, FR and the US".
    for (const QString& text :
         {ui::localized("With every package: upload links, so friends can add their photos."),
          ui::localized("Prices include VAT for buyers in the EU. Delivery included, %@. Faster delivery available at "
                        "extra cost where the print partner offers it.",
                        {deliveryCountriesPhrase()})}) {
        QLabel* line = orderText(text, PlatformText::caption(), StudioPalette::secondaryInk, this);
        lines_.push_back(line);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int PackageMatrixFooter::widestLine() const
{
    int widest = 0;
    for (const QLabel* line : lines_)
        widest = std::max(widest, QFontMetrics(line->font()).horizontalAdvance(line->text()) + 1);
    return widest;
}

bool PackageMatrixFooter::trailingAt(int width) const { return minimumSpace + spacing + widestLine() <= width; }

int PackageMatrixFooter::heightForWidth(int width) const
{
    const bool trailing = trailingAt(width);
    int height = 0;
    for (const QLabel* line : lines_)
        height += trailing ? QFontMetrics(line->font()).height() : line->heightForWidth(width);
    return height + lineSpacing * static_cast<int>(lines_.size() - 1);
}

QSize PackageMatrixFooter::sizeHint() const
{
    const int width = minimumSpace + spacing + widestLine();
    return {width, heightForWidth(width)};
}

QSize PackageMatrixFooter::minimumSizeHint() const
{
    int least = 0;
    for (const QLabel* line : lines_)
        least = std::max(least, line->minimumSizeHint().width());
    return {least, heightForWidth(std::max(width(), least))};
}

void PackageMatrixFooter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

void PackageMatrixFooter::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        place();
}

void PackageMatrixFooter::place()
{
    const bool trailing = trailingAt(width());
    const int left = trailing ? width() - widestLine() : 0;
    int top = 0;
    for (QLabel* line : lines_) {
        const int lineWidth = width() - left;
        const int height = trailing ? QFontMetrics(line->font()).height() : line->heightForWidth(lineWidth);
        line->setGeometry(left, top, lineWidth, height);
        top += height + lineSpacing;
    }
}

// --- The matrix ---

std::vector<PackagePart> PackageMatrix::parts(Package package)
{
    const QString poster = package == Package::framed
                               ? ui::localized("The poster in a frame (black, white or natural wood look), ready to hang")
                               : ui::localized("The poster on heavyweight matte art paper, delivered to your door");
    return {{ui::localized("The digital artwork, to print anywhere")},
            {poster},
            {ui::localized("The Immersive video, for any screen or TV")}};
}

std::vector<PackageColumn::Fields> PackageMatrix::columns(const JSON& layout,
                                                         const std::optional<std::filesystem::path>& preview,
                                                         const QString& framedFrame, std::optional<Package> chosen)
{
    const std::string paper = stringMember(layout, "paper").value_or("A2");
    const std::vector<std::string> sizes = Catalog::printSizes();
    const bool printable = std::find(sizes.begin(), sizes.end(), paper) != sizes.end();
    const bool portrait = Engine::isPortrait(layout);
    const double aspect = DoneView::posterAspect(layout);

    std::vector<PackageColumn::Fields> columns;
    for (const Package package : {Package::printed, Package::framed}) {
        const bool framed = package == Package::framed;
        const QString frame = framed ? framedFrame : QStringLiteral("none");
        std::optional<QString> price;
        QString caption;
        if (printable) {
            // For translators: %@ is the starting price, "€39".
            if (const auto cents = Catalog::fromCents(paper, frame.toStdString()))
                price = ui::localized("from %@", {PrintOrderSheet::price(*cents)});
            caption = PaperSystem::sizeLabel(paper, portrait);
        } else {
            // For translators: %@ is the poster's size, "A2" or "50 × 70 cm".
            caption = ui::localized("Not printed at %@", {qtext(Engine::paperLabel(paper))});
        }
        columns.push_back({package, chosen == package, price, caption, parts(package),
                           FramedPoster::Fields{preview, frame, aspect, true, framed ? framedMoulding : printedMoulding,
                                                pictureShare}});
    }
    return columns;
}

PackageMatrix::PackageMatrix(StudioSession& session, Binding package, std::function<QString()> framedFrame,
                             QWidget* parent)
    : QWidget(parent), session_(session), package_(std::move(package)), framedFrame_(std::move(framedFrame))
{
    setObjectName(QStringLiteral("packageMatrix"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    auto* row = new QHBoxLayout;
    row->setSpacing(columnSpacing);
    for (PackageColumn::Fields& fields : columns(session_.layout(), std::nullopt, QStringLiteral("black"), std::nullopt)) {
        const Package chosen = fields.package;
        auto* column = new PackageColumn(std::move(fields), [this, chosen] {
            if (package_.set)
                package_.set(chosen);
            follow();
        }, this);
        row->addWidget(column, 1);
        columns_.push_back(column);
    }
    stack->addLayout(row);
    footer_ = new PackageMatrixFooter(this);
    stack->addWidget(footer_);

    connect(&session_, &StudioSession::layoutChanged, this, &PackageMatrix::follow);
    follow();
}

void PackageMatrix::follow()
{
    const JSON& layout = session_.layout();
    const auto fields = columns(layout, session_.localURL(memberOrNull(layout, "preview")),
                                framedFrame_ ? framedFrame_() : QStringLiteral("black"),
                                package_.get ? package_.get() : std::nullopt);
    for (std::size_t index = 0; index < columns_.size(); ++index)
        columns_[index]->setFields(fields[index]);
}

}  // namespace rirazovar
