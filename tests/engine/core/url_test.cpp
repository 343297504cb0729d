#include "engine/core/url.h"

#include <gtest/gtest.h>

namespace rirazovar {
namespace {

TEST(Url, PlainHTTPSNeedsTheSchemeAndAHost)
{
    const struct {
        const char* text;
        bool plain;
    } cases[] = {
        {"https://shop.example.com/quote", true},
        {"HTTPS://shop.example.com", true},
        {"https://user:pw@shop.example.com:8443/x?y#z", true},
        {"https://[::1]/", true},
        {"http://shop.example.com/quote", false},
        {"https:///path", false},
        {"https:shop.example.com", false},
        {"https://:443/", false},
        {"https://@/", false},
        {"httpsx://shop.example.com", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        const auto url = Url::parse(c.text);
        ASSERT_TRUE(url.has_value()) << c.text;
        EXPECT_EQ(url->isPlainHTTPS(), c.plain) << c.text;
    }
}

TEST(Url, RefusesTextsThatAreNoAbsoluteURL)
{
    for (const char* text : {"", "shop.example.com", "://x", "1https://x", "https://exa mple.com", "https://x\n",
                             "https://[::1/"})
        EXPECT_FALSE(Url::parse(text).has_value()) << text;
    EXPECT_EQ(Url::parse("https://a.example:1/x")->host(), "a.example");
}

}  // namespace
TEST(Url, PercentEncodesAllButLettersDigitsAndTheKeptMarks)
{
    EXPECT_EQ(percentEncoded("a-b.c_d~e f&g=h+i/j#k"), "a-b.c_d~e%20f%26g%3Dh%2Bi%2Fj%23k");
    EXPECT_EQ(percentEncoded("Zo\xC3\xAB's"), "Zo%C3%AB%27s");
    EXPECT_EQ(percentEncoded("a-b.c_d", "-_"), "a-b%2Ec_d");
    EXPECT_EQ(percentEncoded("(x)!", "()!"), "(x)!");
}

}  // namespace rirazovar
