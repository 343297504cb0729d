// The interface languages' catalogues against the texts of the sources: every literal key given to
// localized( in engine/ and app/ must be translated in every catalogue, with the same placeholders.
#include <QTest>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/core/json.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/source_tree.h"

namespace rirazovar {

namespace {

const char* const languages[] = {"nl", "es", "de", "fr", "pt", "it"};

struct Key {
    std::string text;
    std::string place;  // "engine/core/x.cpp:12", the first place it is used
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

// Every key given as literal text to localized(, adjacent literals joined as the compiler joins them.
std::map<std::string, Key> sourceKeys()
{
    std::map<std::string, Key> keys;
    const auto root = testing::sourceFolder();
    for (const char* folder : {"engine", "app"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            const std::string text = readFile(entry.path());
            for (auto at = text.find("localized("); at != std::string::npos; at = text.find("localized(", at + 1)) {
                if (at > 0 && isIdentifierCharacter(text[at - 1]))
                    continue;
                auto next = skipSpace(text, at + std::string_view("localized(").size());
                if (next >= text.size() || text[next] != '"')
                    continue;  // a declaration, or a key passed in a variable
                std::string key;
                while (next < text.size() && text[next] == '"') {
                    key += readLiteral(text, next);
                    next = skipSpace(text, next);
                }
                const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
                const auto place = std::filesystem::relative(entry.path(), root).string() + ':' + std::to_string(line);
                keys.emplace(key, Key{key, place});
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

}  // namespace

class LocalizationCataloguesTest : public QObject {
    Q_OBJECT
private slots:
    void findsKeysAsTheCompilerJoinsThem();
    void everyKeyIsTranslatedWithItsPlaceholders();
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
        const auto file = testing::sourceFolder() / "resources" / "localization" / (std::string(language) + ".json");
        std::map<std::string, std::string> catalogue;
        try {
            const JSON document = JSON::parseFile(file);
            if (!document.asObject())
                failures += std::string(language) + ": the catalogue is not an object\n";
            for (const auto& [english, translation] : document.asObject().value_or({})) {
                if (translation.kind() == JSON::Kind::object)
                    continue;  // the forms of a text with a count
                const auto text = translation.asString();
                if (!text || text->empty())
                    failures += std::string(language) + ": " + jsonText(english) + " has no text\n";
                else if (!catalogue.emplace(english, *text).second)
                    failures += std::string(language) + ": " + jsonText(english) + " is given twice\n";
            }
        } catch (const std::exception& error) {
            failures += std::string(language) + ": " + error.what() + '\n';
            continue;
        }
        std::string missing;
        for (const auto& [english, key] : keys) {
            const auto it = catalogue.find(english);
            if (it == catalogue.end())
                missing += "    " + jsonText(english) + ",  // " + key.place + '\n';
            else if (placeholders(it->second) != placeholders(english))
                failures += std::string(language) + ": " + jsonText(english) + " → " + jsonText(it->second) +
                            " changes the placeholders\n";
        }
        if (!missing.empty())
            failures += std::string(language) + ": missing\n" + missing;
    }
    if (!failures.empty())
        QFAIL(("\n" + failures).c_str());
}

RIRAZOVAR_QT_TEST(LocalizationCataloguesTest)

}  // namespace rirazovar

#include "localization_catalogues_test.moc"
