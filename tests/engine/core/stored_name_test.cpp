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

}  // namespace
}  // namespace rirazovar
