// Rirazovar: photo-mosaic posters from a Photos library.
#include <QApplication>

#include "app/shell/plenmoor_app.h"
#include "app/shell/self_test.h"
#include "show-support/show_web_engine.h"
#include "show-support/video_backend.h"

int main(int argc, char** argv)
{
    // The installation's tests end the process here, before any window, font or migration: they need
    // no display.
    rirazovar::SelfTest::handleLaunchArguments(argc, argv);

    // The web engine learns the show's scheme before it starts, and the example of the show video plays
    // through the media framework the player uses.
    rirazovar::prepareShowWebEngine();
    rirazovar::chooseVideoBackend();
    QApplication application(argc, argv);
    return rirazovar::runApplication(application);
}
