#pragma once
// A test's own home folder: HOME and the XDG data, config and cache folders point into a fresh temporary
// folder while the value lives, so that settings, projects and caches of one test never meet another's
// (or the developer's own).
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace rirazovar::testing {

class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    [[nodiscard]] std::filesystem::path path() const;
    // $XDG_CONFIG_HOME/Rirazovar/Rirazovar.conf: the application's settings file in this home.
    [[nodiscard]] std::filesystem::path settingsFile() const;
    // Sets or (with none) unsets a variable until the home goes away, when its earlier value returns.
    void setVariable(const char* name, const std::optional<std::string>& value);

private:
    QTemporaryDir folder_;
    std::map<std::string, std::optional<QByteArray>> saved_;
};

}  // namespace rirazovar::testing
