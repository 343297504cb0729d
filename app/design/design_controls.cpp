#include "app/design/design_controls.h"

#include <QPointer>

#include "app/design/background_picker.h"
#include "app/design/caption_face_picker.h"
#include "app/design/name_size_slider.h"
#include "app/design/text_style_picker.h"
#include "app/design/wording_field.h"
#include "app/design/wording_sheet.h"
#include "app/studio/studio_sheet.h"
#include "app/studio/studio_views.h"

namespace rirazovar {

void registerDesignControls(StudioViews& views)
{
    views.wordingField = [](StudioSession& session, const StudioViews::WordingField& field) -> QWidget* {
        return new WordingField(session, field);
    };
    views.backgroundPicker = [](StudioSession& session, const StudioViews::GridColumns& columns) -> QWidget* {
        return new BackgroundPicker(session, columns);
    };
    views.textStylePicker = [](StudioSession& session) -> QWidget* { return new TextStylePicker(session); };
    views.nameSizeSlider = [](StudioSession& session) -> QWidget* { return new NameSizeSlider(session); };
    views.captionFacePicker = [](StudioSession& session, bool hasCaption) -> QWidget* {
        return new CaptionFacePicker(session, hasCaption);
    };
    views.wordingSheet = [](StudioSession& session, StudioSheet& sheet) -> QWidget* {
        const QPointer<StudioSheet> presented(&sheet);
        return new WordingSheet(session, [presented] {
            if (presented)
                presented->finish();
        });
    };
}

}  // namespace rirazovar
