#include "app/studio/choice_style.h"

#include <QPainter>

namespace rirazovar {

ChoiceStyle::ChoiceStyle(QAbstractButton& button, bool chosen) : ButtonLook(button), chosen_(chosen)
{
    refresh();
}

ChoiceStyle& ChoiceStyle::apply(QAbstractButton& button, bool chosen)
{
    if (auto* style = qobject_cast<ChoiceStyle*>(ButtonLook::of(button))) {
        style->setChosen(chosen);
        return *style;
    }
    return *new ChoiceStyle(button, chosen);
}

void ChoiceStyle::setChosen(bool chosen)
{
    if (chosen_ == chosen)
        return;
    chosen_ = chosen;
    refresh();
}

void ChoiceStyle::paint(QPainter& painter) const { paintQuietButton(painter, button(), look()); }

CommandStyle::CommandStyle(QAbstractButton& button) : ButtonLook(button) { refresh(); }

CommandStyle& CommandStyle::apply(QAbstractButton& button)
{
    if (auto* style = qobject_cast<CommandStyle*>(ButtonLook::of(button)))
        return *style;
    return *new CommandStyle(button);
}

void CommandStyle::paint(QPainter& painter) const { paintQuietButton(painter, button(), look()); }

}  // namespace rirazovar
