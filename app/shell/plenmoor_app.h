#pragma once
// The application's one window and the start of the application around it: the application delegate,
// the application-wide model, and the shop catalogue's three settings.
#include <QMainWindow>
#include <QSize>

#include "app/shell/app_delegate.h"

class QApplication;

namespace rirazovar {

class MenuCommands;
class StudioModel;

// Installs the shop catalogue's settings: where catalog.json lies (Resources/app/catalog.json, then
// Resources/app/backend/app/catalog.json), the shop's language, and whether US paper sizes apply (the
// paper system in use, asked at each query).
void installCatalogSettings();

class PlenmoorApp : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{960, 640};
    static constexpr QSize defaultWindowSize{1180, 760};

    // Makes the delegate, takes the application-wide model and installs the catalogue's settings. The
    // window stays empty until launch().
    PlenmoorApp();

    // Runs the delegate's launch steps around giving the window its content and showing it, and has the
    // delegate's end step run when the application quits.
    void launch();

    [[nodiscard]] AppDelegate& delegate() { return delegate_; }
    [[nodiscard]] StudioModel& studio() { return studio_; }
    // The menu bar's commands; none before launch().
    [[nodiscard]] MenuCommands* menuCommands() const { return menuCommands_; }

private:
    AppDelegate delegate_;
    StudioModel& studio_;
    MenuCommands* menuCommands_ = nullptr;
};

// The program: names the application, checks its folders, installs the interface language, opens the
// window and runs the event loop; the event loop's status, or 1 when a folder is missing.
int runApplication(QApplication& application);

}  // namespace rirazovar
