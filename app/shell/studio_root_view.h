#pragma once
// The window's content: the screen that fits the application model's phase.
//
// Comes with "The window's root view and system notifications": until then a plain view with the
// application's name.
#include <QWidget>

namespace rirazovar {

class StudioModel;

class StudioRootView : public QWidget {
    Q_OBJECT
public:
    explicit StudioRootView(StudioModel& studio, QWidget* parent = nullptr);
};

}  // namespace rirazovar
