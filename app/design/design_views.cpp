#include "app/design/design_views.h"

#include "app/design/design_choice_view.h"
#include "app/studio/studio_views.h"

namespace rirazovar {

void fillDesignViews(StudioViews& views) { views.designIdeasSheet = &DesignChoiceView::makeSheet; }

}  // namespace rirazovar
