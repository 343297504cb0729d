#include "app/ordering/promise_strip.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/plain_label.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/ordering/delivery_countries.h"
#include "app/ordering/read_as_one.h"

namespace rirazovar {

namespace {

constexpr int iconColumn = 18;
constexpr int stripIconGap = 8;
constexpr double stripIconPoints = 16;
constexpr double rowPoints = 14;

}  // namespace

// One promise: its icon in ink in an 18-point column, then its title over its line. Read out as one
// element, "title, line".
class PromiseCell : public QWidget {
    Q_OBJECT
public:
    PromiseCell(const PromiseStrip::Item& item, QWidget* parent) : QWidget(parent), symbol_(item.symbol)
    {
        readAsOne(*this);
        QFont titleFont = PlatformText::sized(PlatformText::body(), rowPoints);
        titleFont.setWeight(QFont::DemiBold);
        // The lines are read out in the cell's own name.
        title_ = plainLabel(item.title, titleFont, this);
        auto* text = plainLabel(item.text, PlatformText::body(), this);
        keepTextColour(*text, StudioPalette::secondaryInk);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(iconColumn + stripIconGap, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(title_);
        column->addWidget(text);
        // In a row with a taller promise, the lines keep to the top.
        column->addStretch();

        setAccessibleName(item.title + QStringLiteral(", ") + item.spoken.value_or(item.text));
        repaintOnAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // On the title's first line, its middle at the middle of the capitals.
        const QFontMetricsF metrics(title_->font());
        const double middle = title_->y() + metrics.ascent() - metrics.capHeight() / 2;
        const QPixmap icon =
            SystemImage::pixmap(symbol_, stripIconPoints, StudioPalette::headlineInk.resolved(), devicePixelRatioF());
        QPainter painter(this);
        painter.drawPixmap(QPointF((iconColumn - stripIconPoints) / 2, std::round(middle - stripIconPoints / 2)), icon);
    }

private:
    std::string symbol_;
    QLabel* title_ = nullptr;
};

std::vector<PromiseStrip::Item> PromiseStrip::items()
{
    return {
        {"house", ui::localized("Delivered to your door"), deliveryCountriesPhrase(), deliveryCountryNames()},
        {"lock", ui::localized("Only the print file goes to our print partner"),
         ui::localized("Only after you pay. You don’t need an account."), std::nullopt},
    };
}

int PromiseStrip::columns(int width) { return std::max(1, (width + columnSpacing) / (minimumColumn + columnSpacing)); }

PromiseStrip::PromiseStrip(QWidget* parent) : QWidget(parent)
{
    for (const Item& item : items())
        cells_.push_back(new PromiseCell(item, this));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(ui::localized("Our promises"));
}

std::vector<QRect> PromiseStrip::frames(int width) const
{
    const int count = columns(width);
    const double column = static_cast<double>(width - (count - 1) * columnSpacing) / count;
    std::vector<QRect> result;
    int top = 0;
    for (std::size_t first = 0; first < cells_.size(); first += static_cast<std::size_t>(count)) {
        const std::size_t end = std::min(cells_.size(), first + static_cast<std::size_t>(count));
        int height = 0;
        for (std::size_t index = first; index < end; ++index)
            height = std::max(height, cells_[index]->heightForWidth(static_cast<int>(column)));
        for (std::size_t index = first; index < end; ++index) {
            const double left = static_cast<double>(index - first) * (column + columnSpacing);
            const int x = static_cast<int>(std::round(left));
            result.emplace_back(x, top, static_cast<int>(std::round(left + column)) - x, height);
        }
        top += height + rowSpacing;
    }
    return result;
}

int PromiseStrip::heightForWidth(int width) const
{
    const std::vector<QRect> placed = frames(width);
    return placed.empty() ? 0 : placed.back().bottom() + 1;
}

QSize PromiseStrip::sizeHint() const
{
    const int width = 2 * minimumColumn + columnSpacing;
    return {width, heightForWidth(width)};
}

void PromiseStrip::resizeEvent(QResizeEvent*)
{
    const std::vector<QRect> placed = frames(width());
    for (std::size_t index = 0; index < cells_.size(); ++index)
        cells_[index]->setGeometry(placed[index]);
}

}  // namespace rirazovar

#include "promise_strip.moc"
