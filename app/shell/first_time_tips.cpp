#include "app/shell/first_time_tips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <string>

#include "app/base/localized.h"
#include "app/design/collection_controls.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/studio/decorative.h"
#include "app/studio/studio_views.h"

namespace rirazovar {

namespace {

// A tip's symbol, as tall as the capitals and ascenders of the text beside it, in the accent colour of
// the appearance in use. The text says it all: assistive technology skips it.
class TipSymbol : public QWidget {
public:
    TipSymbol(std::string_view name, int side, QWidget* parent) : QWidget(parent), name_(name), side_(side)
    {
        markDecorative(*this);
        setFixedSize(side, side);
        repaintOnAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, SystemImage::pixmap(name_, side_, StudioPalette::coral.resolved(), devicePixelRatioF()));
    }

private:
    std::string name_;
    int side_;
};

}  // namespace

QWidget* FirstTimeTips::tip(std::string_view symbol, const QString& text, QWidget* parent)
{
    auto* tip = new QWidget(parent);
    auto* row = new QHBoxLayout(tip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* label = new QLabel(text, tip);
    label->setTextFormat(Qt::PlainText);
    // Where the three tips do not fit beside each other on one line, each takes a second.
    label->setWordWrap(true);
    label->setFont(PlatformText::callout());
    keepTextColour(*label, StudioPalette::secondaryInk);
    row->addWidget(new TipSymbol(symbol, label->fontMetrics().ascent(), tip), 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    return tip;
}

FirstTimeTips::FirstTimeTips(std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), dismiss_(std::move(dismiss))
{
    setObjectName(QStringLiteral("firstTimeTips"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(18);
    row->addWidget(tip("hand.tap", ui::localized("Click a photo to replace it"), this));
    row->addWidget(tip("square.and.arrow.down", ui::localized("Drop friends' photos anywhere"), this));
    row->addWidget(tip("arrow.uturn.backward", ui::localized("Undo brings anything back"), this));
    row->addStretch(1);

    // A push button of the small control size, its label in the deeper accent.
    auto* gotIt = new TintedButton(ui::localized("Got it"), StudioPalette::coralInk, this);
    gotIt->setFont(PlatformText::sized(QApplication::font(), 11));
    gotIt_ = gotIt;
    gotIt_->setObjectName(QStringLiteral("gotIt"));
    row->addWidget(gotIt_, 0, Qt::AlignVCenter);
    connect(gotIt_, &QPushButton::clicked, this, [this] {
        if (dismiss_)
            dismiss_();
    });
    repaintOnAppearance(this);
}

void FirstTimeTips::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::butterWash.resolved());
}

void fillTipsView(StudioViews& views)
{
    views.tips = [](std::function<void()> dismiss) -> QWidget* { return new FirstTimeTips(std::move(dismiss)); };
}

}  // namespace rirazovar
