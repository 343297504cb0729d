#include "app/look/order_summary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/sheet_fonts.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

namespace {

// A hairline across the summary.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), StudioPalette::hairline.resolved());
    }
};

}  // namespace

OrderSummary::OrderSummary(const std::vector<OrderLine>& lines, const QString& total, QWidget* footer, QWidget* parent)
    : QWidget(parent), footer_(footer)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(14);

    auto* linesColumn = new QVBoxLayout;
    linesColumn->setSpacing(7);
    for (const auto& line : lines) {
        rows_.push_back(row(line.label, line.amount, SheetFonts::orderLine(), this));
        linesColumn->addWidget(rows_.back());
    }
    if (lines.size() >= 2) {
        linesColumn->addSpacing(2);
        linesColumn->addWidget(new Divider(this));
        linesColumn->addSpacing(2);
        rows_.push_back(row(ui::localized("Total"), total, SheetFonts::orderTotal(), this));
        linesColumn->addWidget(rows_.back());
        hasTotal_ = true;
    }
    outer->addLayout(linesColumn);
    if (footer_)
        outer->addWidget(footer_);

    repaintOnAppearance(this);
}

QWidget* OrderSummary::row(const QString& label, const QString& amount, const QFont& font, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setFont(font);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* labelText = new QLabel(label, row);
    labelText->setTextFormat(Qt::PlainText);
    auto* amountText = new QLabel(amount, row);
    amountText->setTextFormat(Qt::PlainText);
    amountText->setAlignment(Qt::AlignRight | Qt::AlignBaseline);
    layout->addWidget(labelText, 0, Qt::AlignBaseline);
    layout->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(amountText, 0, Qt::AlignBaseline);
    // Read out as one: the label, then its amount.
    row->setAccessibleName(label + QStringLiteral(", ") + amount);
    return row;
}

void OrderSummary::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::faintFill.resolved());
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

}  // namespace rirazovar
