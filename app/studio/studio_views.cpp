#include "app/studio/studio_views.h"

#include <QPainter>
#include <QPen>

#include "app/base/localized.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/studio/placeholder.h"

namespace rirazovar {

StudioViews& StudioViews::shared()
{
    static StudioViews views;
    return views;
}

QWidget* viewPlaceholder(const QString& name)
{
    auto* placeholder = new Placeholder(name, ui::localized("This part of the studio is not available yet."));
    placeholder->setObjectName(QStringLiteral("viewPlaceholder"));
    placeholder->setAccessibleName(name);
    return placeholder;
}

QWidget* StudioViews::makeWordingField(StudioSession& session, const WordingField& field, QWidget* parent) const
{
    QWidget* view = wordingField ? wordingField(session, field) : new ControlPlaceholder(QStringLiteral("WordingField"));
    if (!wordingField) {
        view->setProperty("current", field.current);
        view->setAccessibleName(field.label);
    }
    view->setParent(parent);
    return view;
}

QWidget* StudioViews::makeBackgroundPicker(StudioSession& session, const GridColumns& columns, QWidget* parent) const
{
    QWidget* view = backgroundPicker ? backgroundPicker(session, columns)
                                     : new ControlPlaceholder(QStringLiteral("BackgroundPicker"));
    view->setParent(parent);
    return view;
}

QWidget* StudioViews::makeTextStylePicker(StudioSession& session, QWidget* parent) const
{
    QWidget* view = textStylePicker ? textStylePicker(session) : new ControlPlaceholder(QStringLiteral("TextStylePicker"));
    view->setParent(parent);
    return view;
}

QWidget* StudioViews::makeNameSizeSlider(StudioSession& session, QWidget* parent) const
{
    QWidget* view = nameSizeSlider ? nameSizeSlider(session) : new ControlPlaceholder(QStringLiteral("NameSizeSlider"));
    view->setParent(parent);
    return view;
}

QWidget* StudioViews::makeCaptionFacePicker(StudioSession& session, bool hasCaption, QWidget* parent) const
{
    QWidget* view = captionFacePicker ? captionFacePicker(session, hasCaption)
                                      : new ControlPlaceholder(QStringLiteral("CaptionFacePicker"));
    if (!captionFacePicker)
        view->setProperty("hasCaption", hasCaption);
    view->setParent(parent);
    return view;
}

ControlPlaceholder::ControlPlaceholder(const QString& view, QWidget* parent) : QWidget(parent), view_(view)
{
    setFont(PlatformText::caption());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ControlPlaceholder::sizeHint() const { return {fontMetrics().horizontalAdvance(view_) + 16, 28}; }

void ControlPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(StudioPalette::strongHairline.resolved(), 1, Qt::DashLine);
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setPen(StudioPalette::tertiaryInk.resolved());
    painter.drawText(rect(), Qt::AlignCenter, view_);
}

}  // namespace rirazovar
