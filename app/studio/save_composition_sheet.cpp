#include "app/studio/save_composition_sheet.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "app/base/shape_noun.h"
#include "app/look/sheet_header.h"
#include "app/look/studio_buttons.h"
#include "app/session/studio_session.h"
#include "app/studio/composition_dates.h"
#include "app/studio/studio_sheet.h"
#include "engine/core/json_members.h"
#include "engine/core/text_trimming.h"
#include "engine/core/unicode_text.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"
#include "engine/project/shapes.h"

namespace rirazovar {

namespace {

// Spaces and tabs: what a blank name is made of (other white space counts as typed).
bool isSpaceOrTab(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

SaveCompositionSheet::SaveCompositionSheet(StudioSession& session, StudioSheet& sheet)
    : QWidget(&sheet), session_(&session), sheet_(&sheet)
{
    setObjectName(QStringLiteral("saveCompositionSheet"));
    setFixedWidth(sheetWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);

    header_ = new SheetHeader(
        ui::localized("Save this composition"),
        ui::localized("Keep the exact photographs, positions, format and design so you can return to them."),
        std::nullopt, this);
    stack->addWidget(header_);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("compositionName"));
    name_->setAccessibleName(ui::localized("Name"));
    name_->setPlaceholderText(ui::localized("For example: Favourites, warm ivory"));
    stack->addWidget(name_);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    cancel_ = new QPushButton(ui::localized("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    row->addWidget(cancel_);
    save_ = new StudioFilledButton(ui::localized("Save"), this);
    save_->setObjectName(QStringLiteral("save"));
    // Return in the field presses Save, only while it is enabled. The field itself sends nothing: a direct
    // answer to its Return would skip Save's conditions. Made inside the sheet's dialog, Save is the
    // dialog's main default button, which Return comes back to after the focus has been on Cancel.
    save_->setDefault(true);
    row->addWidget(save_);
    stack->addLayout(row);
    // Room the sheet has beyond its content stays below it, never between the header and the field.
    stack->addStretch(1);

    // Escape ends the sheet as Cancel does (the sheet's own rejection).
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (sheet_)
            sheet_->finish();
    });
    connect(save_, &QPushButton::clicked, this, &SaveCompositionSheet::save);
    connect(name_, &QLineEdit::textChanged, this, &SaveCompositionSheet::updateSaveButton);
    connect(&session, &StudioSession::jobChanged, this, &SaveCompositionSheet::updateSaveButton);
    updateSaveButton();
    name_->setFocus();
}

QString SaveCompositionSheet::defaultName(const StudioSession& session, QDate today)
{
    const QString posterName = qtext(stringMember(Engine::showTexts(session.settings()), "name").value_or(""));
    QString occasion = session.occasion();
    if (const auto shape = Shapes::shape(occasion.toStdString()))
        occasion = localizedNoun(*shape);
    QStringList head;
    for (const QString& part : {posterName, occasion})
        if (!part.isEmpty())
            head << part;

    const std::string paper = stringMember(session.layout(), "paper").value_or("A2");
    const QString separator = QStringLiteral(" · ");
    return (head.isEmpty() ? ui::localized("Vizuvo") : head.join(u' ')) + separator + qtext(Engine::paperLabel(paper)) +
           separator + numericDateText(today);
}

bool SaveCompositionSheet::acceptsName(const QString& name)
{
    const std::string typed = name.toStdString();
    return !trimmedBy(typed, isSpaceOrTab).empty() && UnicodeText::characterCount(typed) <= maximumNameLength;
}

QString SaveCompositionSheet::name() const { return name_->text(); }

void SaveCompositionSheet::setName(const QString& name) { name_->setText(name); }

bool SaveCompositionSheet::canSave() const { return session_ && !session_->job().busy && acceptsName(name()); }

void SaveCompositionSheet::save()
{
    if (!canSave())
        return;
    // The name as typed: the engine trims it itself.
    session_->run(QStringLiteral("save-composition"), JSON::object({{"name", name().toStdString()}}));
    if (sheet_)
        sheet_->finish();
}

QSize SaveCompositionSheet::sizeHint() const { return {sheetWidth, layout()->totalHeightForWidth(sheetWidth)}; }

void SaveCompositionSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (appeared_)
        return;
    appeared_ = true;
    if (session_ && name().isEmpty())
        setName(defaultName(*session_));
}

void SaveCompositionSheet::updateSaveButton() { save_->setEnabled(canSave()); }

}  // namespace rirazovar
