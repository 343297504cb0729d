#include "app/studio/sidebar/look_sections.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include "app/base/localized.h"
#include "app/base/shape_noun.h"
#include "app/look/studio_buttons.h"
#include "app/session/studio_session.h"
#include "app/studio/sidebar/mosaic_type_choice.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/studio_tab.h"
#include "app/studio/studio_views.h"
#include "engine/project/shapes.h"

namespace rirazovar {

// ---- The check box ----

WrappingCheckbox::WrappingCheckbox(QWidget* parent)
    : QWidget(parent), box_(new StudioCheckbox(QString(), this)), sentence_(new QLabel(this))
{
    sentence_->setTextFormat(Qt::PlainText);
    sentence_->setWordWrap(true);
    sentence_->installEventFilter(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(box_, 0, Qt::AlignTop);
    row->addWidget(sentence_, 1);
}

QString WrappingCheckbox::text() const { return sentence_->text(); }

void WrappingCheckbox::setText(const QString& text)
{
    sentence_->setText(text);
    box_->setAccessibleName(text);
}

bool WrappingCheckbox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sentence_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && box_->isEnabled() &&
        sentence_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        box_->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Look ----

bool LookSection::numeralShown(const JSON& layout)
{
    const JSON* shown = layout.find("show_number_background");
    return shown == nullptr || shown->kind() != JSON::Kind::boolean || *shown->asBool();
}

QString LookSection::numeralLabel(const QString& occasion)
{
    if (occasion.isEmpty())
        return ui::localized("Show the numeral behind the photos");
    const auto shape = Shapes::shape(occasion.toStdString());
    return ui::localized("Show the %@ behind the photos", {shape ? localizedNoun(*shape) : occasion});
}

LookSection::LookSection(StudioSession& session, QWidget* parent)
    : SidebarSection(ui::localized("Look"), parent), session_(session),
      backgroundPicker_(StudioViews::shared().makeBackgroundPicker(session, {swatchColumn, swatchColumn, swatchSpacing},
                                                                   this)),
      mosaicType_(new MosaicTypeChoice(session, this)), numeral_(new WrappingCheckbox(this)),
      shapeBlock_(nullptr)
{
    addBlock(new LabelledBlock(ui::localized("Background"), backgroundPicker_, this));
    addBlock(new LabelledBlock(ui::localized("Vizuvo type"), mosaicType_, this));
    shapeBlock_ = new LabelledBlock(ui::localized("Shape behind the photos"), numeral_, this);
    addBlock(shapeBlock_);

    connect(&numeral_->box(), &QCheckBox::clicked, this, [this] {
        const bool shown = numeralShown(session_.layout());
        // The click flipped the box; it shows the layout's value until the session publishes the layout
        // the edit makes (or keeps it, when the edit is refused or fails).
        numeral_->box().setChecked(shown);
        session_.run(QStringLiteral("render"), JSON::object({{"show_number_background", !shown}}));
    });
    connect(&session_, &StudioSession::layoutChanged, this, &LookSection::follow);
    connect(&session_, &StudioSession::settingsChanged, this, &LookSection::follow);
    connect(&session_, &StudioSession::jobChanged, this, &LookSection::follow);
    follow();
}

void LookSection::follow()
{
    const JSON& layout = session_.layout();
    numeral_->box().setChecked(numeralShown(layout));
    numeral_->setText(numeralLabel(session_.occasion()));
    numeral_->setEnabled(!session_.job().busy);
    shapeBlock_->setVisible(!MosaicTypeChoice::fillsShape(layout));
}

// ---- Lettering ----

LetteringSection::LetteringSection(StudioSession& session, QWidget* parent)
    : SidebarSection(ui::localized("Lettering"), parent),
      textStylePicker_(StudioViews::shared().makeTextStylePicker(session, this)),
      nameSizeSlider_(StudioViews::shared().makeNameSizeSlider(session, this))
{
    addBlock(textStylePicker_);
    addBlock(new LabelledBlock(ui::localized("Name size"), nameSizeSlider_, this));
}

// ---- Caption ----

CaptionSection::CaptionSection(StudioSession& session, QWidget* parent)
    : SidebarSection(ui::localized("Caption"), parent), session_(session),
      captionField_(StudioViews::shared().makeWordingField(
          session,
          {QStringLiteral("caption"), StudioSidebar::posterTextValue(session, "caption"), ui::localized("Caption"),
           ui::localized("A line under the mosaic")},
          this)),
      captionFacePicker_(StudioViews::shared().makeCaptionFacePicker(
          session, !StudioSidebar::posterTextValue(session, "caption").isEmpty(), this)),
      footerField_(StudioViews::shared().makeWordingField(
          session,
          {QStringLiteral("footer"), StudioSidebar::posterTextValue(session, "years"), ui::localized("Small line"),
           ui::localized("Optional, for example: Original since 1986")},
          this))
{
    addBlock(captionField_);
    addBlock(captionFacePicker_);
    addBlock(new LabelledBlock(ui::localized("Small line at the bottom"), footerField_, this));
    connect(&session_, &StudioSession::layoutChanged, this, &CaptionSection::follow);
    connect(&session_, &StudioSession::settingsChanged, this, &CaptionSection::follow);
    follow();
}

void CaptionSection::follow()
{
    const QString caption = StudioSidebar::posterTextValue(session_, "caption");
    setViewProperty(*captionField_, "current", caption);
    // The stored caption decides, not what is being typed and not yet sent.
    setViewProperty(*captionFacePicker_, "hasCaption", !caption.isEmpty());
    setViewProperty(*footerField_, "current", StudioSidebar::posterTextValue(session_, "years"));
}

}  // namespace rirazovar
