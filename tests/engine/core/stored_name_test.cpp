#include <gtest/gtest.h>

#include <string>

#include "engine/core/stored_name.h"

namespace rirazovar {
namespace {

TEST(StoredName, ControlCharactersAndLineBreaksBecomeSpacesEverythingElseStays)
{
    const struct {
        const char* name;
        std::string given;
        std::string stored;
    } cases[] = {
        {"a plain name", "IMG_0001.JPG", "IMG_0001.JPG"},
        {"line feed, carriage return, tab", "a\nb\r\nc\td.jpg", "a b  c d.jpg"},
        {"NUL and escape", std::string("a\0b\x1b", 4) + ".jpg", "a b .jpg"},
        {"delete and the C1 controls", "a\x7f" "b\xc2\x80" "c\xc2\x85" "d\xc2\x9f.jpg", "a b c d .jpg"},
        {"line and paragraph separators", "a\u2028b\u2029c.jpg", "a b c.jpg"},
        {"spaces, accents, emoji and joiners stay", "Caf\u00e9 \u00a0\U0001F468\u200D\U0001F469.jpg",
         "Caf\u00e9 \u00a0\U0001F468\u200D\U0001F469.jpg"},
        {"right-to-left marks stay", "\u202Egpj.exe", "\u202Egpj.exe"},
        {"bytes that are no UTF-8 stay", "a\xff\n\xc3.jpg", "a\xff \xc3.jpg"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storedName(c.given), c.stored) << c.name;
}

TEST(StoredName, ShownTextsLoseTheBidirectionalControlsToo)
{
    const struct {
        const char* name;
        std::string given;
        std::string shown;
    } cases[] = {
        {"a plain title", "Our day", "Our day"},
        {"bell, escape sequence, line breaks", "a\x07" "b\x1b[31mc\r\nd\u2028e", "a b [31mc  d e"},
        {"the C1 controls", "a\xc2\x85" "b\xc2\x9b" "c", "a b c"},
        {"the right-to-left override", "\u202Eevil", " evil"},
        {"embeddings, overrides and their end", "\u202Aa\u202Bb\u202Cc\u202Dd\u202E", " a b c d "},
        {"isolates", "\u2066a\u2067b\u2068c\u2069", " a b c "},
        {"marks, Hebrew and Arabic stay", "\u200E\u05e9\u05dc\u05d5\u05dd \u200F\u0645\u0631\u062d\u0628\u0627",
         "\u200E\u05e9\u05dc\u05d5\u05dd \u200F\u0645\u0631\u062d\u0628\u0627"},
        {"accents, emoji and joiners stay", "Caf\u00e9 \U0001F468\u200D\U0001F469", "Caf\u00e9 \U0001F468\u200D\U0001F469"},
        {"bytes that are no UTF-8 stay", "a\xff\n\xe2\x80", "a\xff \xe2\x80"},
        {"bytes that are no UTF-8 alone", "a\xff\xe2\x80\xc2", "a\xff\xe2\x80\xc2"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownText(c.given), c.shown) << c.name;
        EXPECT_EQ(isShownText(c.given), c.given == c.shown) << c.name;
    }
}

}  // namespace
}  // namespace rirazovar
