#pragma once
// The interface language: the seven languages the application speaks, the user's stored choice, the
// language the running application speaks, and the catalogues that make it speak it.
#include <QString>
#include <QStringList>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/localization.h"

namespace rirazovar {

// One offered language: its two-letter code, the flag shown beside it and its own name for itself.
struct AppLanguage {
    QString code;
    QString flag;
    QString name;
};

// English, Dutch, Spanish, German, French, Portuguese and Italian, in the order the menus show them.
[[nodiscard]] const std::array<AppLanguage, 7>& appLanguages();
[[nodiscard]] bool isAppLanguage(const QString& code);

// The language the running application speaks (fixed at start by installInterfaceLanguage; "en" before).
[[nodiscard]] QString appLanguageCode();
// The stored choice ("AppleLanguages", a one-element list), cut to two letters; none when the application
// follows the system, or when the stored value is not a non-empty list of texts.
[[nodiscard]] std::optional<QString> appLanguageOverride();
// Stores the choice, or removes it for "Same as System". It takes effect at the next start.
void setAppLanguage(const std::optional<QString>& code);

// The user's preferred languages in order, as BCP 47 tags ("pt-BR", "zh-Hans"). By default the system
// locale's interface languages; tests replace it.
extern std::function<QStringList()> systemLanguages;
// The language a choice stands for: a code for itself; "Same as System" for the first preferred language
// whose first two letters are one of the seven, else "en". zh-Hans, pt-BR, en-GB gives "pt".
[[nodiscard]] QString effectiveLanguage(const std::optional<QString>& choice, const QStringList& preferred);
// The language a start now would speak: the stored choice when it is one of the seven, else that of
// "Same as System".
[[nodiscard]] QString startingLanguage();

// Makes the application speak `code` from here on: loads Resources/app/localization/<code>.json as the
// catalogue of every localized text (English's holds only the forms of its texts with a count), Qt's own texts (the buttons of its dialogs) from
// the system's Qt translations, and sets the formats of numbers and prices to the language in the user's
// region. Call before any text is made; a missing or broken catalogue leaves the texts in English, and a
// code that is not one of the seven installs English.
void installInterfaceLanguage(const QString& code);

}  // namespace rirazovar
