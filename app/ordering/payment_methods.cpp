#include "app/ordering/payment_methods.h"

#include <QPainter>
#include <QPen>
#include <cmath>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/maker/maker_flow.h"

namespace rirazovar {

namespace {

constexpr int horizontalPadding = 7;
constexpr int verticalPadding = 2;
constexpr int iconGap = 4;

// The icon at the small image scale: a little below the text's size.
double iconPoints(const QFont& font) { return std::round(PlatformText::pixels(font) * 0.9); }

}  // namespace

QString PaymentMethod::title() const
{
    if (name)
        return qtext(*name);
    // For translators: a payment method: bank or credit card.
    return ui::localized("Card");
}

const std::vector<PaymentMethod>& PaymentMethod::all()
{
    static const std::vector<PaymentMethod> methods{
        {"card", "creditcard", std::nullopt},
        {"ideal", "building.columns", "iDEAL | Wero"},
        {"bancontact", "creditcard", "Bancontact"},
        {"google_pay", "smartphone", "Google Pay"},
    };
    return methods;
}

PaymentMethodChip::PaymentMethodChip(PaymentMethod method, QWidget* parent)
    : QWidget(parent), method_(std::move(method)), title_(method_.title())
{
    setFont(PlatformText::callout());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title_);
    repaintOnAppearance(this);
}

QSize PaymentMethodChip::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const double icon = iconPoints(font());
    const int width = static_cast<int>(std::ceil(icon)) + iconGap + metrics.horizontalAdvance(title_);
    const int height = std::max(metrics.height(), static_cast<int>(std::ceil(icon)));
    return {width + 2 * horizontalPadding, height + 2 * verticalPadding};
}

void PaymentMethodChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(StudioPalette::hairline.resolved(), 1));
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);

    const QColor ink = StudioPalette::secondaryInk.resolved();
    const double icon = iconPoints(font());
    const QPixmap image = SystemImage::pixmap(method_.symbol, icon, ink, devicePixelRatioF());
    painter.drawPixmap(QPointF(horizontalPadding, (height() - icon) / 2), image);
    painter.setPen(ink);
    const QRect text = rect().adjusted(horizontalPadding + static_cast<int>(std::ceil(icon)) + iconGap, 0, 0, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title_);
}

PaymentMethodLabels::PaymentMethodLabels(QWidget* trailing, QWidget* parent) : QWidget(parent)
{
    auto* flow = new MakerFlow(spacing, this);
    for (const PaymentMethod& method : PaymentMethod::all()) {
        chips_.push_back(new PaymentMethodChip(method, this));
        flow->addWidget(chips_.back());
    }
    if (trailing)
        flow->addWidget(trailing);
    setAccessibleName(ui::localized("Payment methods"));
}

}  // namespace rirazovar
