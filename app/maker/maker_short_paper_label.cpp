// Comes with "Maker pages: the look, the lettering and the caption": this file goes when that page
// (app/maker/maker_look_step.cpp) arrives with the same function.
#include "app/maker/maker_short_paper_label.h"

#include "engine/project/poster_tables.h"

namespace rirazovar {

std::string shortPaperLabel(std::string_view paper)
{
    std::string label = Engine::paperLabel(paper);
    if (label.ends_with(" cm") || label.ends_with(" in"))
        label.resize(label.size() - 3);
    return label;
}

}  // namespace rirazovar
