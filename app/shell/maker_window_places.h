#pragma once
// The maker's screens in the window while no project is open: the choice of who or what the poster is
// for, the maker's steps for a chosen subject, and the building of the new project.
//
// Comes with "The maker window: steps, Back and Next, live preview, wall to scale, subject and building
// screens": each here a plain view showing its name.
#include <QString>
#include <QWidget>

namespace rirazovar {

class MakerModel;
class PhotosAccess;
class StudioModel;

class MakerWhoView : public QWidget {
    Q_OBJECT
public:
    // The choice of subject reads the library of `access` (none: the application's).
    explicit MakerWhoView(StudioModel& studio, PhotosAccess* access = nullptr, QWidget* parent = nullptr);
};

class MakerView : public QWidget {
    Q_OBJECT
public:
    MakerView(StudioModel& studio, MakerModel& maker, QWidget* parent = nullptr);
    [[nodiscard]] MakerModel& maker() const { return maker_; }

private:
    MakerModel& maker_;
};

class MakerBuildingView : public QWidget {
    Q_OBJECT
public:
    // `name` is the name on the poster the building step carries.
    MakerBuildingView(StudioModel& studio, QString name, QWidget* parent = nullptr);
    [[nodiscard]] const QString& name() const { return name_; }

private:
    QString name_;
};

}  // namespace rirazovar
