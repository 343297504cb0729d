#pragma once
// The application's settings: one INI file, $XDG_CONFIG_HOME/Rirazovar/Rirazovar.conf, under the
// system's own key names ("studioPrefs", "AppleLanguages", "migratedFromPlenmoor" …).
#include <QSettings>
#include <memory>

namespace rirazovar {

// The settings file, opened afresh: the path follows XDG_CONFIG_HOME at each call. Changes are written
// when the value goes away (or at sync()).
[[nodiscard]] std::unique_ptr<QSettings> appSettings();

}  // namespace rirazovar
