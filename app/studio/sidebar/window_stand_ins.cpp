#include "app/studio/sidebar/window_stand_ins.h"

#include <QPainter>
#include <QPen>

#include "app/base/localized.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

const std::array<StudioTab, 3>& studioTabs()
{
    static constexpr std::array<StudioTab, 3> tabs{StudioTab::mosaic, StudioTab::collection, StudioTab::uploads};
    return tabs;
}

QString studioTabTitle(StudioTab tab)
{
    switch (tab) {
    case StudioTab::mosaic: return ui::localized("Vizuvo");
    case StudioTab::collection: return ui::localized("Photos");
    case StudioTab::uploads: return ui::localized("Friends");
    }
    return {};
}

StudioViews& StudioViews::shared()
{
    static StudioViews views;
    return views;
}

QWidget* StudioViews::makeWordingField(StudioSession& session, const WordingField& field, QWidget* parent) const
{
    QWidget* view = wordingField ? wordingField(session, field) : new ViewPlaceholder(QStringLiteral("WordingField"));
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
                                     : new ViewPlaceholder(QStringLiteral("BackgroundPicker"));
    view->setParent(parent);
    return view;
}

QWidget* StudioViews::makeTextStylePicker(StudioSession& session, QWidget* parent) const
{
    QWidget* view = textStylePicker ? textStylePicker(session) : new ViewPlaceholder(QStringLiteral("TextStylePicker"));
    view->setParent(parent);
    return view;
}

QWidget* StudioViews::makeNameSizeSlider(StudioSession& session, QWidget* parent) const
{
    QWidget* view = nameSizeSlider ? nameSizeSlider(session) : new ViewPlaceholder(QStringLiteral("NameSizeSlider"));
    view->setParent(parent);
    return view;
}

QWidget* StudioViews::makeCaptionFacePicker(StudioSession& session, bool hasCaption, QWidget* parent) const
{
    QWidget* view = captionFacePicker ? captionFacePicker(session, hasCaption)
                                      : new ViewPlaceholder(QStringLiteral("CaptionFacePicker"));
    if (!captionFacePicker)
        view->setProperty("hasCaption", hasCaption);
    view->setParent(parent);
    return view;
}

ViewPlaceholder::ViewPlaceholder(const QString& view, QWidget* parent) : QWidget(parent), view_(view)
{
    setFont(PlatformText::caption());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ViewPlaceholder::sizeHint() const { return {fontMetrics().horizontalAdvance(view_) + 16, 28}; }

void ViewPlaceholder::paintEvent(QPaintEvent*)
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
