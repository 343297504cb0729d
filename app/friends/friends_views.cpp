#include "app/friends/friends_views.h"

#include "app/friends/drop_curtain.h"
#include "app/friends/uploads_view.h"

namespace rirazovar {

void registerFriendsViews(StudioViews& views)
{
    views.uploads = [](StudioSession& session) -> QWidget* { return new UploadsView(session); };
    // The curtain is a child of the column: it goes with the window.
    views.dropCurtain = [](QWidget& contentColumn, StudioSession& session) { new DropCurtain(session, contentColumn); };
}

}  // namespace rirazovar
