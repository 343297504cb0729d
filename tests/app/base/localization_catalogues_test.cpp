// The interface languages' catalogues against the texts of the sources: every literal key given to
// localized( in engine/ and app/ must be translated in every catalogue, with the same placeholders, and
// every key given to localizedCount( must have, in every catalogue and in English's, the forms that its
// language's plural rules ask for.
#include <QTest>
#include <fstream>
#include <iomanip>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

#include "engine/core/json.h"
#include "engine/core/localization.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/source_tree.h"

namespace rirazovar {

namespace {

const char* const languages[] = {"nl", "es", "de", "fr", "pt", "it"};

struct Key {
    std::string text;
    std::string place;  // "engine/core/x.cpp:12", the first place it is used
    bool counted = false;  // given to localizedCount(: its catalogue member holds its forms
};

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

bool isIdentifierCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Skips spaces, line breaks and comments from `at`.
std::size_t skipSpace(const std::string& text, std::size_t at)
{
    while (at < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[at])) != 0) {
            ++at;
        } else if (text.compare(at, 2, "//") == 0) {
            at = text.find('\n', at);
            if (at == std::string::npos)
                return text.size();
        } else if (text.compare(at, 2, "/*") == 0) {
            at = text.find("*/", at);
            if (at == std::string::npos)
                return text.size();
            at += 2;
        } else {
            break;
        }
    }
    return at;
}

// The string literal that opens at `at` (its quote), decoded; `at` moves past it. Only the escapes the
// sources use are decoded; any other stays as written, so that it shows in a failure.
std::string readLiteral(const std::string& text, std::size_t& at)
{
    std::string value;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] != '\\' || at + 1 >= text.size()) {
            value += text[at];
            continue;
        }
        switch (const char escaped = text[++at]) {
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case '"':
        case '\'':
        case '\\': value += escaped; break;
        default: value += '\\'; value += escaped;
        }
    }
    ++at;
    return value;
}

// Every key given as literal text to localized( or localizedCount(, adjacent literals joined as the
// compiler joins them.
std::map<std::string, Key> sourceKeys()
{
    std::map<std::string, Key> keys;
    const auto root = testing::sourceFolder();
    for (const char* folder : {"engine", "show-support", "app", "player"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            const std::string text = readFile(entry.path());
            for (const std::string_view call : {"localized(", "localizedCount("}) {
                for (auto at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                    if (at > 0 && isIdentifierCharacter(text[at - 1]))
                        continue;
                    auto next = skipSpace(text, at + call.size());
                    if (next >= text.size() || text[next] != '"')
                        continue;  // a declaration, or a key passed in a variable
                    std::string key;
                    while (next < text.size() && text[next] == '"') {
                        key += readLiteral(text, next);
                        next = skipSpace(text, next);
                    }
                    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
                    const auto place = std::filesystem::relative(entry.path(), root).string() + ':' + std::to_string(line);
                    keys.emplace(key, Key{key, place, call == "localizedCount("});
                }
            }
        }
    }
    return keys;
}

// The placeholders of a text, each as its argument number and kind: "%@" and "%lld" take the next
// argument, "%2$@" names its own; a bare "%1" is filled in by its caller and must stay as it is.
std::multiset<std::string> placeholders(const std::string& text)
{
    static const std::regex pattern(R"(%(?:(\d+)\$)?(@|lld)|%(\d+))");
    std::multiset<std::string> found;
    int next = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const auto& match = *it;
        if (match[3].matched)
            found.insert("%" + match[3].str());
        else
            found.insert((match[1].matched ? match[1].str() : std::to_string(++next)) + ':' + match[2].str());
    }
    return found;
}

// As it would stand in a catalogue.
std::string jsonText(const std::string& text)
{
    std::string quoted;
    JSON::appendQuoted(text, quoted, false);
    return quoted;
}

std::filesystem::path catalogueFile(const std::string& language)
{
    return testing::sourceFolder() / "resources" / "localization" / (language + ".json");
}

// The plural categories the language's rules can pick, as ICU knows them ("one", "other" …).
std::set<std::string> pluralCategories(const std::string& language)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(language.c_str()), status));
    std::set<std::string> categories;
    if (U_FAILURE(status))
        return categories;
    const std::unique_ptr<icu::StringEnumeration> keywords(rules->getKeywords(status));
    while (keywords && U_SUCCESS(status)) {
        const char* keyword = keywords->next(nullptr, status);
        if (keyword == nullptr)
            break;
        categories.emplace(keyword);
    }
    return categories;
}

// What one catalogue file holds: its texts and, for texts with a count, their forms; and what is wrong
// with its members' shapes.
struct Catalogue {
    std::map<std::string, std::string> texts;
    std::map<std::string, std::map<std::string, std::string>> forms;
    std::string failures;
};

Catalogue readCatalogue(const std::string& language)
{
    Catalogue catalogue;
    try {
        const JSON document = JSON::parseFile(catalogueFile(language));
        if (!document.asObject())
            catalogue.failures += language + ": the catalogue is not an object\n";
        for (const auto& [english, member] : document.asObject().value_or({})) {
            const bool given = catalogue.texts.contains(english) || catalogue.forms.contains(english);
            if (given)
                catalogue.failures += language + ": " + jsonText(english) + " is given twice\n";
            if (const auto text = member.asString(); text && !text->empty()) {
                catalogue.texts.emplace(english, *text);
                continue;
            }
            std::map<std::string, std::string> forms;
            for (const auto& [category, form] : member.asObject().value_or({})) {
                const auto text = form.asString();
                if (!text || text->empty())
                    catalogue.failures += language + ": " + jsonText(english) + " has no text for \"" + category + "\"\n";
                else
                    forms.emplace(category, *text);
            }
            if (forms.empty())
                catalogue.failures += language + ": " + jsonText(english) + " has no text\n";
            else
                catalogue.forms.emplace(english, std::move(forms));
        }
    } catch (const std::exception& error) {
        catalogue.failures += language + ": " + error.what() + '\n';
    }
    return catalogue;
}

}  // namespace

class LocalizationCataloguesTest : public QObject {
    Q_OBJECT
private slots:
    void findsKeysAsTheCompilerJoinsThem();
    void everyKeyIsTranslatedWithItsPlaceholders();
    void everyCountedTextHasTheFormsItsLanguageNeeds();
    void aCountTakesItsFormInEveryLanguage();
};

void LocalizationCataloguesTest::findsKeysAsTheCompilerJoinsThem()
{
    const auto keys = sourceKeys();
    QVERIFY(keys.size() > 50);
    // Joined from two literals on two lines.
    QVERIFY(keys.count("The Photos library can’t be read: its folder’s permissions don’t allow this user to read "
                       "it. Allow reading the library folder and everything in it, then try again.") == 1);
    QVERIFY(keys.count("Restart to change the language?") == 1);
    QVERIFY(keys.count("english") == 0);
    QVERIFY(!keys.at("Restart to change the language?").counted);
    QVERIFY(keys.count("%lld photos") == 1 && keys.at("%lld photos").counted);

    const std::multiset<std::string> positional{"1:@", "2:@"};
    QVERIFY(placeholders("%@ + %@") == positional);
    QVERIFY(placeholders("%2$@ + %1$@") == positional);
    QVERIFY(placeholders("Prepared %lld/%lld local previews") == (std::multiset<std::string>{"1:lld", "2:lld"}));
    QVERIFY(placeholders("cannot write %1") == std::multiset<std::string>{"%1"});
    QVERIFY(placeholders("%@ + %lld") != positional);
}

void LocalizationCataloguesTest::everyKeyIsTranslatedWithItsPlaceholders()
{
    const auto keys = sourceKeys();
    std::string failures;
    for (const char* language : languages) {
        const Catalogue catalogue = readCatalogue(language);
        failures += catalogue.failures;
        std::string missing;
        for (const auto& [english, key] : keys) {
            if (key.counted)
                continue;
            const auto it = catalogue.texts.find(english);
            if (it == catalogue.texts.end())
                missing += "    " + jsonText(english) + ",  // " + key.place + '\n';
            else if (placeholders(it->second) != placeholders(english))
                failures += std::string(language) + ": " + jsonText(english) + " → " + jsonText(it->second) +
                            " changes the placeholders\n";
        }
        if (!missing.empty())
            failures += std::string(language) + ": missing\n" + missing;
        // A text given as forms is read only by localizedCount(, so a plain key must never be one.
        for (const auto& [english, forms] : catalogue.forms)
            if (const auto key = keys.find(english); key != keys.end() && !key->second.counted)
                failures += std::string(language) + ": " + jsonText(english) + " has forms, but " + key->second.place +
                            " asks for its text\n";
    }
    if (!failures.empty())
        QFAIL(("\n" + failures).c_str());
}

void LocalizationCataloguesTest::everyCountedTextHasTheFormsItsLanguageNeeds()
{
    const auto keys = sourceKeys();
    std::size_t counted = 0;
    std::string failures;
    for (const std::string language : {"en", "nl", "es", "de", "fr", "pt", "it"}) {
        const Catalogue catalogue = readCatalogue(language);
        failures += catalogue.failures;
        const std::set<std::string> needed = pluralCategories(language);
        if (!needed.contains("other"))
            failures += language + ": ICU gives no plural rules\n";
        for (const auto& [english, key] : keys) {
            if (!key.counted)
                continue;
            ++counted;
            const auto entry = catalogue.forms.find(english);
            if (entry == catalogue.forms.end()) {
                failures += language + ": " + jsonText(english) + " has no forms  // " + key.place + '\n';
                continue;
            }
            std::set<std::string> given;
            for (const auto& [category, form] : entry->second) {
                given.insert(category);
                if (!needed.contains(category))
                    failures += language + ": " + jsonText(english) + " has a form \"" + category +
                                "\" that the language never picks\n";
                if (placeholders(form) != placeholders(english))
                    failures += language + ": " + jsonText(english) + " → " + jsonText(form) + " changes the placeholders\n";
            }
            for (const auto& category : needed)
                if (!given.contains(category))
                    failures += language + ": " + jsonText(english) + " lacks its \"" + category + "\" form\n";
        }
        // English's catalogue holds the forms of texts with a count and nothing else.
        if (language == "en") {
            for (const auto& [english, text] : catalogue.texts)
                failures += "en: " + jsonText(english) + " is a plain text: English's texts are their keys\n";
            for (const auto& [english, forms] : catalogue.forms)
                if (const auto key = keys.find(english); key == keys.end() || !key->second.counted)
                    failures += "en: " + jsonText(english) + " is no counted text of the sources\n";
        }
    }
    QVERIFY(counted > 7 * 50);
    if (!failures.empty())
        QFAIL(("\n" + failures).c_str());
}

void LocalizationCataloguesTest::aCountTakesItsFormInEveryLanguage()
{
    struct Case {
        const char* language;
        const char* key;
        double count;
        const char* expected;
    };
    // Counts as the callers format them; a million shows the "many" form that French, Spanish, Italian and
    // Portuguese give large round numbers. The wait before a retry may be a fraction of a second.
    const Case cases[] = {
        {"en", "%lld photos", 0, "0 photos"}, {"en", "%lld photos", 1, "1 photo"}, {"en", "%lld photos", 2, "2 photos"},
        {"en", "%lld photos", 5, "5 photos"}, {"en", "%lld photos", 21, "21 photos"},
        {"en", "Restore %lld photos", 1, "Restore 1 photo"}, {"en", "%lld burst leftovers", 1, "1 burst leftover"},
        {"en", "Photos unavailable. Retrying in %@ seconds.", 1, "Photos unavailable. Retrying in 1 second."},
        {"en", "Photos unavailable. Retrying in %@ seconds.", 1.5, "Photos unavailable. Retrying in 1.5 seconds."},

        {"nl", "%lld photos", 0, "0 foto’s"}, {"nl", "%lld photos", 1, "1 foto"}, {"nl", "%lld photos", 2, "2 foto’s"},
        {"nl", "%lld photos", 5, "5 foto’s"}, {"nl", "%lld photos", 21, "21 foto’s"},
        {"nl", "Photos unavailable. Retrying in %@ seconds.", 1.5, "Foto’s niet beschikbaar. Nieuwe poging over 1.5 seconden."},

        {"es", "%lld photos", 0, "0 fotos"}, {"es", "%lld photos", 1, "1 foto"}, {"es", "%lld photos", 2, "2 fotos"},
        {"es", "%lld photos", 5, "5 fotos"}, {"es", "%lld photos", 21, "21 fotos"},
        {"es", "%lld photos", 1000000, "1000000 de fotos"},
        {"es", "Photos unavailable. Retrying in %@ seconds.", 1.5,
         "Fotos no está disponible. Se volverá a intentar en 1.5 segundos."},

        {"de", "%lld photos", 0, "0 Fotos"}, {"de", "%lld photos", 1, "1 Foto"}, {"de", "%lld photos", 2, "2 Fotos"},
        {"de", "%lld photos", 5, "5 Fotos"}, {"de", "%lld photos", 21, "21 Fotos"},
        {"de", "%lld could not be added: %@", 1, "1 konnte nicht hinzugefügt werden: a.heic"},
        {"de", "Photos unavailable. Retrying in %@ seconds.", 1, "Fotos nicht verfügbar. Neuer Versuch in 1 Sekunde."},
        {"de", "Photos unavailable. Retrying in %@ seconds.", 1.5, "Fotos nicht verfügbar. Neuer Versuch in 1.5 Sekunden."},

        // French takes the singular for 0 and 1, and for what lies between.
        {"fr", "%lld photos", 0, "0 photo"}, {"fr", "%lld photos", 1, "1 photo"}, {"fr", "%lld photos", 2, "2 photos"},
        {"fr", "%lld photos", 5, "5 photos"}, {"fr", "%lld photos", 21, "21 photos"},
        {"fr", "%lld photos", 1000000, "1000000 de photos"},
        {"fr", "Photos unavailable. Retrying in %@ seconds.", 1.5, "Photos n’est pas disponible. Nouvel essai dans 1.5 seconde."},
        {"fr", "Photos unavailable. Retrying in %@ seconds.", 2, "Photos n’est pas disponible. Nouvel essai dans 2 secondes."},

        // Portuguese as Brazil speaks it: 0 and 1 as French.
        {"pt", "%lld photos", 0, "0 foto"}, {"pt", "%lld photos", 1, "1 foto"}, {"pt", "%lld photos", 2, "2 fotos"},
        {"pt", "%lld photos", 5, "5 fotos"}, {"pt", "%lld photos", 21, "21 fotos"},
        {"pt", "Photos unavailable. Retrying in %@ seconds.", 1.5, "Fotos indisponível. Nova tentativa em 1.5 segundo."},

        {"it", "%lld photos", 0, "0 foto"}, {"it", "%lld photos", 1, "1 foto"}, {"it", "%lld photos", 2, "2 foto"},
        {"it", "%lld photos", 5, "5 foto"}, {"it", "%lld photos", 21, "21 foto"},
        {"it", "%lld days", 1, "1 giorno"}, {"it", "%lld days", 21, "21 giorni"},
        {"it", "%lld photos", 1000000, "1000000 di foto"},
        {"it", "Photos unavailable. Retrying in %@ seconds.", 1.5, "Foto non disponibile. Nuovo tentativo tra 1.5 secondi."},
    };
    std::string failures;
    for (const Case& c : cases) {
        LocalizationCatalogue catalogue = readLocalizationCatalogue(catalogueFile(c.language));
        catalogue.language = c.language;
        installLocalization(std::move(catalogue));
        std::ostringstream count;
        count << std::setprecision(10) << c.count;
        const std::string text = localizedCount(c.key, c.count, {count.str(), "a.heic"});
        if (text != c.expected)
            failures += std::string(c.language) + " " + count.str() + ": " + jsonText(text) + ", not " + jsonText(c.expected) + '\n';
    }
    setLocalizationCatalogue({});
    if (!failures.empty())
        QFAIL(("\n" + failures).c_str());
}

RIRAZOVAR_QT_TEST(LocalizationCataloguesTest)

}  // namespace rirazovar

#include "localization_catalogues_test.moc"
