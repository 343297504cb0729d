#include "engine/core/utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace rirazovar {
namespace {

TEST(UTF8, ASCIILowercasingChangesOnlyTheCapitalsAToZ)
{
    const struct {
        std::string text;
        std::string lowered;
    } cases[] = {
        {"IMG_0001.JPG", "img_0001.jpg"}, {"Content-Type", "content-type"}, {"@[`{", "@[`{"},
        {"\u00c4PFEL \u0130", "\u00c4pfel \u0130"},  // bytes of UTF-8 sequences stay as they are
        {std::string("A\0B", 3), std::string("a\0b", 3)}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTF8::asciiLowercased(c.text), c.lowered) << c.text;
}

}  // namespace
}  // namespace rirazovar
