// Rirazovar: photo-mosaic posters from a Photos library.
#include <QApplication>

#include "app/shell/plenmoor_app.h"
#include "app/shell/self_test.h"
#include "show-support/show_web_engine.h"

int main(int argc, char** argv)
{
    // The installation's tests end the process here, before any window, font or migration: they need
    // no display.
    rirazovar::SelfTest::handleLaunchArguments(argc, argv);

    // The web engine learns the show's scheme before it starts.
    rirazovar::prepareShowWebEngine();
    QApplication application(argc, argv);
    return rirazovar::runApplication(application);
}
