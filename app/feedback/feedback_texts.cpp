#include "app/feedback/feedback_texts.h"

#include "app/base/localized.h"

namespace rirazovar {

QString title(FeedbackTag tag)
{
    switch (tag) {
    case FeedbackTag::bug: return ui::localized("Something’s wrong");
    case FeedbackTag::idea: return ui::localized("Idea");
    case FeedbackTag::question: return ui::localized("Question");
    case FeedbackTag::compliment: return ui::localized("Compliment");
    }
    return {};
}

QString prompt(FeedbackTag tag)
{
    switch (tag) {
    case FeedbackTag::bug: return ui::localized("What happened, and what did you expect?");
    case FeedbackTag::idea: return ui::localized("What would make it better?");
    case FeedbackTag::question: return ui::localized("What would you like to know?");
    case FeedbackTag::compliment: return ui::localized("What did you like?");
    }
    return {};
}

QString label(FeedbackContext::Key key)
{
    using Key = FeedbackContext::Key;
    switch (key) {
    case Key::stage: return ui::localized("Part");
    case Key::step: return ui::localized("Step");
    case Key::panel: return ui::localized("Open panel");
    case Key::subject: return ui::localized("Made of");
    case Key::occasion: return ui::localized("Occasion");
    case Key::size: return ui::localized("Size");
    case Key::orientation: return ui::localized("Orientation");
    case Key::background: return ui::localized("Background");
    case Key::mosaic: return ui::localized("Vizuvo type");
    case Key::lettering: return ui::localized("Lettering");
    case Key::caption_lettering: return ui::localized("Caption");
    case Key::density: return ui::localized("Density");
    case Key::photos: return ui::localized("Photos");
    case Key::tiles: return ui::localized("Tiles");
    case Key::print_status: return ui::localized("Print order");
    case Key::last_error: return ui::localized("Last message");
    case Key::last_error_age: return ui::localized("Seconds ago");
    case Key::photos_access: return ui::localized("Photos access");
    case Key::window: return ui::localized("Window");
    case Key::appearance: return ui::localized("Appearance");
    }
    return {};
}

}  // namespace rirazovar
