#include "tests/support/app/temporary_home.h"

#include <QtGlobal>

namespace rirazovar::testing {

TemporaryHome::TemporaryHome()
{
    const std::string home = path().string();
    setVariable("HOME", home);
    setVariable("XDG_DATA_HOME", home + "/.local/share");
    setVariable("XDG_CONFIG_HOME", home + "/.config");
    setVariable("XDG_CACHE_HOME", home + "/.cache");
}

TemporaryHome::~TemporaryHome()
{
    for (const auto& [name, value] : saved_) {
        if (value)
            qputenv(name.c_str(), *value);
        else
            qunsetenv(name.c_str());
    }
}

std::filesystem::path TemporaryHome::path() const { return folder_.path().toStdString(); }

std::filesystem::path TemporaryHome::settingsFile() const
{
    return path() / ".config" / "Rirazovar" / "Rirazovar.conf";
}

void TemporaryHome::setVariable(const char* name, const std::optional<std::string>& value)
{
    if (saved_.count(name) == 0)
        saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    if (value)
        qputenv(name, QByteArray::fromStdString(*value));
    else
        qunsetenv(name);
}

}  // namespace rirazovar::testing
