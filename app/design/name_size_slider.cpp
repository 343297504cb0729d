#include "app/design/name_size_slider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "app/base/localized.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/look/system_images.h"
#include "app/look/wheel_with_focus.h"
#include "app/session/studio_session.h"
#include "engine/project/text_style.h"

namespace rirazovar {

namespace {

int thousandths(double scale) { return static_cast<int>(std::lround(scale * 1000)); }

QLabel* symbol(const char* name, double points, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(SystemImage::pixmap(name, points, StudioPalette::secondaryInk.resolved(), parent->devicePixelRatioF()));
    return label;
}

}  // namespace

NameSizeSlider::NameSizeSlider(StudioSession& session, QWidget* parent) : QWidget(parent), session_(&session)
{
    setObjectName(QStringLiteral("nameSizeSlider"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    row_ = new QWidget(this);
    auto* row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    slider_ = new QSlider(Qt::Horizontal, row_);
    slider_->setObjectName(QStringLiteral("nameSize"));
    slider_->setRange(600, 1600);
    slider_->setSingleStep(10);
    slider_->setPageStep(50);
    slider_->setAccessibleName(ui::localized("The name's size"));
    // The sidebar scrolls under the pointer: a wheel that passes over the slider does not change the name.
    takeWheelOnlyWithFocus(*slider_);
    percent_ = new QLabel(row_);
    percent_->setObjectName(QStringLiteral("percent"));
    percent_->setFont(PlatformText::callout());
    percent_->setFixedWidth(44);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    keepTextColour(*percent_, StudioPalette::secondaryInk);
    row->addWidget(symbol("textformat.size.smaller", 10, row_));
    row->addWidget(slider_, 1);
    row->addWidget(symbol("textformat.size.larger", 13, row_));
    row->addWidget(percent_);
    column->addWidget(row_);

    hint_ = new QLabel(ui::localized("Choose a lettering style above first."), this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    hint_->setFont(PlatformText::callout());
    keepTextColour(*hint_, StudioPalette::secondaryInk);
    column->addWidget(hint_);

    connect(slider_, &QSlider::sliderPressed, this, [this] { editing_ = true; });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        editing_ = false;
        commit();
    });
    connect(slider_, &QSlider::valueChanged, this, &NameSizeSlider::valueChanged);

    connect(&session, &StudioSession::layoutChanged, this, [this] {
        if (!editing_)
            follow(layoutScale());
        refresh();
    });
    connect(&session, &StudioSession::jobChanged, this, &NameSizeSlider::refresh);
    // On screen it starts from the poster, without an edit to make.
    follow(layoutScale());
    refresh();
}

QString NameSizeSlider::percentText(double scale)
{
    return QString::number(std::lround(scale * 100)) + QStringLiteral(" %");
}

double NameSizeSlider::layoutScale() const
{
    if (!session_)
        return 1.0;
    return TextStyle::scale(session_->layout()).value_or(1.0);
}

void NameSizeSlider::refresh()
{
    if (!session_)
        return;
    const bool styled = TextStyle::idOf(session_->layout()).has_value();
    row_->setEnabled(styled && !session_->job().busy);
    hint_->setVisible(!styled);
}

void NameSizeSlider::setScale(double scale)
{
    slider_->setValue(thousandths(scale));
}

void NameSizeSlider::follow(double scale)
{
    // What the poster shows is no change of the user's: nothing waits to be sent.
    pending_.reset();
    quiet_ = true;
    slider_->setValue(thousandths(scale));
    quiet_ = false;
    scale_ = slider_->value() / 1000.0;
    percent_->setText(percentText(scale_));
}

void NameSizeSlider::valueChanged(int value)
{
    const double scale = value / 1000.0;
    if (scale == scale_)
        return;
    scale_ = scale;
    percent_->setText(percentText(scale_));
    if (editing_ || quiet_)
        return;
    const QPointer<NameSizeSlider> self(this);
    pending_ = timers(restDelay, [self] {
        if (self)
            self->commit();
    });
}

void NameSizeSlider::commit()
{
    pending_.reset();
    if (!session_)
        return;
    const double snapped = std::round(scale_ * 20) / 20;
    // The slider shows the value sent; this is no new change to wait for.
    quiet_ = true;
    slider_->setValue(thousandths(snapped));
    quiet_ = false;
    scale_ = snapped;
    percent_->setText(percentText(scale_));
    if (std::abs(snapped - layoutScale()) <= 0.001)
        return;
    const QPointer<NameSizeSlider> self(this);
    session_->run(QStringLiteral("render"), JSON::object({{"text_scale", JSON::fromDouble(snapped)}}),
                  [self](bool succeeded) {
                      if (self && !succeeded)
                          self->follow(self->layoutScale());
                  });
}

}  // namespace rirazovar
