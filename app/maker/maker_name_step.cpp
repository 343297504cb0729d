#include "app/maker/maker_name_step.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/look/studio_fonts.h"
#include "app/maker/maker_page_parts.h"

namespace rirazovar {

MakerNameStep::MakerNameStep(MakerModel& maker, QWidget* parent) : QWidget(parent), maker_(maker)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString title = ui::localized("Their name");
    column->addWidget(MakerPage::headline(title, this));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("nameField"));
    field_->setFont(PlatformText::title3());
    field_->setMaximumWidth(360);
    field_->setAccessibleName(title);
    column->addWidget(field_);
    column->addWidget(MakerPage::secondaryText(
        ui::localized("Goes above the photos. The line under them comes at the Caption step."), this));
    column->addStretch(1);

    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::string typed = text.toStdString();
        maker_.changeChoices([&typed](MakerChoices& choices) { choices.name = typed; });
    });
    connect(&maker_, &MakerModel::choicesChanged, this, &MakerNameStep::refresh);
    connect(&maker_, &MakerModel::subjectChanged, this, &MakerNameStep::refresh);
    refresh();
}

void MakerNameStep::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The cursor is in the name field whenever the page is shown.
    if (!event->spontaneous())
        field_->setFocus(Qt::OtherFocusReason);
}

void MakerNameStep::refresh()
{
    // A placeholder is plain text whatever the library's name holds.
    field_->setPlaceholderText(QString::fromStdString(maker_.subject().name));
    MakerPage::showText(*field_, QString::fromStdString(maker_.choices().name));
}

}  // namespace rirazovar
