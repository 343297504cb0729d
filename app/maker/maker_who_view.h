#pragma once
// The first of the maker's screens: the choice of who or what the poster is for, beside the column of
// the maker's steps, so that the user sees where the choice leads and can go back to a maker under way
// at any step reached. A chosen subject opens the maker on its occasion step.
#include <QMetaObject>
#include <QWidget>

#include "app/maker/maker_step.h"
#include "app/maker/maker_studio.h"

namespace rirazovar {

class MakerStepList;
class PeopleView;
class PhotosAccess;

class MakerWhoView : public QWidget {
    Q_OBJECT
public:
    // A row of the step list: with a maker and a step past the photos, the maker again for its subject,
    // moved to the step (or to the first step on the way that refuses); otherwise nothing.
    static void chooseStep(MakerStudio& studio, MakerStep step);

    // The studio outlives the screen; `access` is the Photos access the chooser reads (none: the
    // application's).
    explicit MakerWhoView(MakerStudio& studio, PhotosAccess* access = nullptr, QWidget* parent = nullptr);

    [[nodiscard]] MakerStepList& stepList() const { return *stepList_; }
    [[nodiscard]] PeopleView& chooser() const { return *chooser_; }

private:
    // The list follows the maker's furthest step (the photos step without a maker).
    void followMaker();

    MakerStudio& studio_;
    MakerStepList* stepList_;
    PeopleView* chooser_;
    QMetaObject::Connection reached_;
};

}  // namespace rirazovar
