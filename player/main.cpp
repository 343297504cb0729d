// Rirazovar Ruvu Verero: plays a saved show package, or a video of a show.
#include <QApplication>

#include "player/verero_app.h"
#include "show-support/show_scheme_handler.h"

int main(int argc, char** argv)
{
    // The web engine learns the show's scheme before it starts.
    rirazovar::registerShowScheme();
    QApplication application(argc, argv);
    return rirazovar::VereroApp::run(application);
}
