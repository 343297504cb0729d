#include "app/studio/studio_views.h"

#include <QLabel>
#include <QPainter>
#include <QPen>
#include <utility>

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

namespace {

// The control its maker makes from the arguments, or a ControlPlaceholder with the control's name while no
// maker is set; in `parent` either way.
template <typename Maker, typename... Arguments>
QWidget* makeControl(const Maker& maker, const char* name, QWidget* parent, Arguments&&... arguments)
{
    QWidget* view = maker ? maker(std::forward<Arguments>(arguments)...) : new ControlPlaceholder(QLatin1String(name));
    view->setParent(parent);
    return view;
}

}  // namespace

QWidget* StudioViews::makeWordingField(StudioSession& session, const WordingField& field, QWidget* parent) const
{
    QWidget* view = makeControl(wordingField, "WordingField", parent, session, field);
    if (!wordingField) {
        view->setProperty("current", field.current);
        view->setAccessibleName(field.label);
    }
    return view;
}

QWidget* StudioViews::makeBackgroundPicker(StudioSession& session, const GridColumns& columns, QWidget* parent) const
{
    return makeControl(backgroundPicker, "BackgroundPicker", parent, session, columns);
}

QWidget* StudioViews::makeTextStylePicker(StudioSession& session, QWidget* parent) const
{
    return makeControl(textStylePicker, "TextStylePicker", parent, session);
}

QWidget* StudioViews::makeNameSizeSlider(StudioSession& session, QWidget* parent) const
{
    return makeControl(nameSizeSlider, "NameSizeSlider", parent, session);
}

QWidget* StudioViews::makeCaptionFacePicker(StudioSession& session, bool hasCaption, QWidget* parent) const
{
    QWidget* view = makeControl(captionFacePicker, "CaptionFacePicker", parent, session, hasCaption);
    if (!captionFacePicker)
        view->setProperty("hasCaption", hasCaption);
    return view;
}

QWidget* StudioViews::makeProjectSwitcher(StudioSession& session, const QString& title, QWidget* parent) const
{
    if (projectSwitcher)
        return makeControl(projectSwitcher, "ProjectSwitcher", parent, session, title);
    // Without the switcher the project's title still heads the sidebar, as plain text.
    auto* label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("projectTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(PlatformText::headline());
    keepTextColour(*label, StudioPalette::headlineInk);
    label->setProperty("title", title);
    label->setAccessibleName(title);
    return label;
}

QWidget* StudioViews::makeSizeScale(const std::string& paper, bool portrait, const std::vector<std::string>& scale,
                                    QWidget* parent) const
{
    return makeControl(sizeScale, "SizeScale", parent, paper, portrait, scale);
}

QWidget* StudioViews::makePrintItYourself(const std::string& paper, bool portrait, QWidget* parent) const
{
    return makeControl(printItYourself, "PrintItYourself", parent, paper, portrait);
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
