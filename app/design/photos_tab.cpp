#include "app/design/photos_tab.h"

#include "app/design/collection_view.h"

namespace rirazovar {

void registerPhotosTab(StudioViews& views)
{
    views.collection = [](StudioSession& session) -> QWidget* { return new CollectionView(session); };
}

}  // namespace rirazovar
