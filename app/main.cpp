// Rirazovar: photo-mosaic posters from a Photos library.
#include <QApplication>

#include "app/shell/plenmoor_app.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return rirazovar::runApplication(application);
}
