#include "app/base/app_settings.h"

#include "app/base/app_folders.h"

namespace rirazovar {

std::unique_ptr<QSettings> appSettings()
{
    // QSettings' own user scope keeps the first configuration folder it saw for the life of the
    // process; naming the file keeps it with the environment.
    const auto file = settingsFolder() / (appName().toStdString() + ".conf");
    return std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat);
}

}  // namespace rirazovar
