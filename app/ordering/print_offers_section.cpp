#include "app/ordering/print_offers_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/maker/maker_section_label.h"
#include "app/ordering/order_text.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/button_look.h"
#include "app/studio/choice_tile.h"
#include "app/studio/sidebar/accessible_value.h"

namespace rirazovar {

namespace {

constexpr int badgeHorizontalPadding = 6;
constexpr int badgeVerticalPadding = 1;
constexpr double badgeWash = 0.12;

// "Best price", "Express", "Fastest": the text in its colour on a capsule of that colour's wash.
class OfferBadge : public QWidget {
public:
    OfferBadge(const PrintOrderPanel::Badge& badge, QWidget* parent)
        : QWidget(parent), text_(badge.text),
          colour_(badge.kind == PrintOrderPanel::Badge::Kind::bestPrice ? StudioPalette::green : StudioPalette::coral)
    {
        QFont font = PlatformText::caption2();
        font.setWeight(QFont::DemiBold);
        setFont(font);
        setAccessibleName(text_);
        setObjectName(QStringLiteral("badge"));
        repaintOnAppearance(this);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text_) + 2 * badgeHorizontalPadding,
                metrics.height() + 2 * badgeVerticalPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_.withOpacity(badgeWash).resolved());
        const QRectF capsule(rect());
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setPen(colour_.resolved());
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    AdaptiveColour colour_;
};

QFont mediumBody()
{
    QFont font = PlatformText::body();
    font.setWeight(QFont::Medium);
    return font;
}

}  // namespace

PrintOffersSection::PrintOffersSection(PrintOrderPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel), priceNote_(nullptr), waiting_(new QWidget(this)),
      spinner_(new BusySpinner(waiting_)), waitingText_(nullptr), list_(new QWidget(this)), shared_(nullptr)
{
    setObjectName(QStringLiteral("offers"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);

    auto* heading = new QHBoxLayout;
    heading->addWidget(sectionLabelView(ui::localized("Choose your print"), this), 0, Qt::AlignBaseline);
    heading->addStretch(1);
    priceNote_ = orderText(QString(), PlatformText::callout(), StudioPalette::secondaryInk, this);
    priceNote_->setObjectName(QStringLiteral("priceNote"));
    priceNote_->setWordWrap(false);
    priceNote_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    heading->addWidget(priceNote_, 0, Qt::AlignBaseline);
    column->addLayout(heading);

    waiting_->setObjectName(QStringLiteral("waiting"));
    waiting_->setMinimumHeight(waitingHeight);
    auto* waitingLine = new QHBoxLayout(waiting_);
    waitingLine->setContentsMargins(0, 0, 0, 0);
    waitingLine->setSpacing(spacing);
    keepTextColour(*spinner_, StudioPalette::secondaryInk);
    waitingLine->addWidget(spinner_, 0, Qt::AlignVCenter);
    waitingText_ = orderText(QString(), PlatformText::callout(), StudioPalette::secondaryInk, waiting_);
    waitingText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    waitingLine->addWidget(waitingText_, 1, Qt::AlignVCenter);
    column->addWidget(waiting_);

    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    column->addWidget(list_);
    shared_ = orderText(QString(), PlatformText::body(), StudioPalette::secondaryInk, this);
    shared_->setObjectName(QStringLiteral("sharedDescription"));
    column->addWidget(shared_);

    for (const auto changed : {&PrintOrderPanel::quoteChanged, &PrintOrderPanel::copiesChanged,
                               &PrintOrderPanel::countryChanged, &PrintOrderPanel::printChanged})
        connect(&panel_, changed, this, &PrintOffersSection::follow);
    follow();
}

void PrintOffersSection::follow()
{
    priceNote_->setText(PrintOrderPanel::priceNote(panel_.copies(), panel_.country()));

    const PrintOrderPanel::OfferList offers = panel_.offerList();
    waiting_->setVisible(offers.lines.empty());
    spinner_->setVisible(!panel_.quoteError());
    waitingText_->setText(panel_.quoteError().value_or(ui::localized("Asking the print shops…")));

    // A row may be the one whose click changed the offers: it goes once its click is over.
    auto* rows = static_cast<QVBoxLayout*>(list_->layout());
    for (const Row& row : rows_) {
        rows->removeWidget(row.button);
        row.button->hide();
        row.button->deleteLater();
    }
    rows_.clear();
    for (const PrintOrderPanel::OfferLine& line : offers.lines) {
        Row row;
        auto* button = new ContentButton(list_);
        row.button = button;
        button->setObjectName(line.quoteID.value_or(QString()));
        ChoiceTile::apply(*button, line.chosen, rowCornerRadius);
        setAccessibleValue(*button, line.chosen ? ui::localized("chosen") : QString());
        QStringList spoken{line.madeIn};

        auto* lines = new QVBoxLayout(button);
        lines->setContentsMargins(rowHorizontalPadding, rowVerticalPadding, rowHorizontalPadding, rowVerticalPadding);
        lines->setSpacing(rowLineSpacing);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        row.madeIn = orderText(line.madeIn, mediumBody(), std::nullopt, button);
        row.madeIn->setWordWrap(false);
        row.madeIn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        top->addWidget(row.madeIn, 0, Qt::AlignBaseline);
        if (line.badge) {
            row.badge = new OfferBadge(*line.badge, button);
            top->addWidget(row.badge, 0, Qt::AlignVCenter);
            spoken << line.badge->text;
        }
        top->addStretch(1);
        row.price = orderText(line.price, mediumBody(), std::nullopt, button);
        row.price->setObjectName(QStringLiteral("price"));
        row.price->setWordWrap(false);
        row.price->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        top->addWidget(row.price, 0, Qt::AlignBaseline);
        if (!line.price.isEmpty())
            spoken << line.price;
        lines->addLayout(top);
        if (line.arrival) {
            row.arrival = orderText(*line.arrival, PlatformText::callout(), std::nullopt, button);
            lines->addWidget(row.arrival);
            spoken << *line.arrival;
        }
        if (line.description) {
            row.description = orderText(*line.description, PlatformText::callout(), StudioPalette::secondaryInk, button);
            lines->addWidget(row.description);
            spoken << *line.description;
        }
        button->setAccessibleName(spoken.join(QStringLiteral(", ")));
        const std::optional<QString> id = line.quoteID;
        connect(button, &QAbstractButton::clicked, &panel_, [this, id] { panel_.setSelectedOffer(id); });
        rows->addWidget(button);
        button->show();
        rows_.push_back(row);
    }
    list_->setVisible(!rows_.empty());
    shared_->setText(offers.sharedDescription.value_or(QString()));
    shared_->setVisible(!offers.lines.empty() && offers.sharedDescription.has_value());
}

}  // namespace rirazovar
