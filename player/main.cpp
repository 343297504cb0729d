// Rirazovar Ruvu Verero: plays a saved show package, or a video of a show.
#include <QApplication>

#include "player/verero_app.h"
#include "show-support/show_web_engine.h"
#include "show-support/video_backend.h"

int main(int argc, char** argv)
{
    // The web engine learns the show's scheme, and may draw WebGL on software OpenGL, before it starts.
    rirazovar::prepareShowWebEngine();
    rirazovar::chooseVideoBackend();
    QApplication application(argc, argv);
    return rirazovar::VereroApp::run(application);
}
