#include "app/design/pool_date_text.h"

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/base/localized.h"
#include "app/studio/drawer/photo_date_text.h"
#include "engine/core/unicode_text.h"

namespace rirazovar {

namespace {

QString written(std::string_view key, const icu::DateFormat* format)
{
    const auto day = calendarDayOf(key);
    const auto text = day && format != nullptr ? mediumDateText(*day, *format) : std::nullopt;
    return text.value_or(ui::localized("Date unknown"));
}

bool onGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

std::unordered_map<std::string, QString>& keptTexts()
{
    static std::unordered_map<std::string, QString> texts;
    return texts;
}

}  // namespace

QString poolDateText(std::string_view date)
{
    // The first ten characters of the text as the user sees them.
    const std::string_view key = UnicodeText::leadingCharacters(date, 10);
    if (!onGuiThread()) {
        const auto format = mediumDateFormat();
        return written(key, format.get());
    }
    auto& texts = keptTexts();
    if (const auto found = texts.find(std::string(key)); found != texts.end())
        return found->second;
    static const std::unique_ptr<icu::DateFormat> format = mediumDateFormat();
    QString text = written(key, format.get());
    texts.emplace(std::string(key), text);
    return text;
}

std::size_t poolDateTextsKept()
{
    return onGuiThread() ? keptTexts().size() : 0;
}

}  // namespace rirazovar
