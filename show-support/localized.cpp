#include "show-support/localized.h"

#include <QLocale>
#include <string>
#include <vector>

#include "engine/core/localization.h"

namespace rirazovar::ui {

QString localized(std::string_view english) { return QString::fromStdString(rirazovar::localized(english)); }

namespace {

std::vector<std::string> utf8Texts(std::initializer_list<QString> arguments)
{
    std::vector<std::string> texts;
    texts.reserve(arguments.size());
    for (const QString& argument : arguments)
        texts.push_back(argument.toStdString());
    return texts;
}

}  // namespace

QString localized(std::string_view english, std::initializer_list<QString> arguments)
{
    const auto texts = utf8Texts(arguments);
    return QString::fromStdString(rirazovar::localized(english, std::span<const std::string>(texts)));
}

QString localizedCount(std::string_view english, double count, std::initializer_list<QString> arguments)
{
    const auto texts = utf8Texts(arguments);
    return QString::fromStdString(rirazovar::localizedCount(english, count, std::span<const std::string>(texts)));
}

QString wholeNumber(std::int64_t value) { return QLocale().toString(static_cast<qlonglong>(value)); }

}  // namespace rirazovar::ui
