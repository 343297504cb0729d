// Rirazovar: photo-mosaic posters from a Photos library.
#include <QApplication>

#include "app/shell/plenmoor_app.h"
#include "app/shows/show_window.h"

int main(int argc, char** argv)
{
    // The web engine learns the show's scheme before it starts.
    rirazovar::prepareShowWebEngine();
    QApplication application(argc, argv);
    return rirazovar::runApplication(application);
}
