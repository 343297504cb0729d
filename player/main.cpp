// Rirazovar Ruvu Verero: plays a saved show package, or a video of a show.
#include <QApplication>

#include "player/verero_app.h"
#include "show-support/show_scheme_handler.h"

int main(int argc, char** argv)
{
    // The web engine learns the show's scheme before it starts. Comes with "The show page and the show
    // window": the shared preparation of the web engine for the show (its scheme, and WebGL on software
    // OpenGL) in place of the scheme alone.
    rirazovar::registerShowScheme();
    QApplication application(argc, argv);
    return rirazovar::VereroApp::run(application);
}
