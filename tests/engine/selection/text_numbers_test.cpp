#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/selection/text_numbers.h"

namespace rirazovar {
namespace {

TEST(TextNumbers, NumbersTextsInTheOrderFirstSeen)
{
    // Short texts live in the table, long ones are compared through their views; "" is a text too.
    const std::string longText(40, 'x');
    const std::string sameLongText(40, 'x');
    const std::string otherLongText = std::string(39, 'x') + "y";
    const struct {
        std::string_view text;
        std::uint32_t number;
    } cases[] = {
        {"2020-01-01", 0}, {"", 1},       {longText, 2}, {"2020-01-01", 0}, {sameLongText, 2},
        {otherLongText, 3}, {"", 1},      {"2020-01-0", 4}, {"16 bytes exactly", 5}, {"16 bytes exactly", 5},
    };
    PhotoMath::TextNumbers numbers;
    for (const auto& c : cases)
        EXPECT_EQ(numbers.number(c.text), c.number) << '"' << c.text << '"';
    EXPECT_EQ(numbers.size(), 6u);
    EXPECT_EQ(numbers.text(3), otherLongText);
    EXPECT_EQ(numbers.find(sameLongText), std::optional<std::uint32_t>(2));
    EXPECT_EQ(numbers.find("2020-01-02"), std::nullopt);
}

TEST(TextNumbers, KeepsItsNumbersWhileGrowing)
{
    std::vector<std::string> texts;
    for (int k = 0; k < 5000; ++k)
        texts.push_back("photo-" + std::to_string(k * 7919) + (k % 2 ? std::string(20, 'z') : std::string()));
    PhotoMath::TextNumbers numbers(4);
    for (std::size_t k = 0; k < texts.size(); ++k)
        ASSERT_EQ(numbers.number(texts[k]), k) << texts[k];
    for (std::size_t k = 0; k < texts.size(); ++k)
        ASSERT_EQ(numbers.number(texts[k]), k) << texts[k] << " again";
    EXPECT_EQ(numbers.size(), texts.size());
}

}  // namespace
}  // namespace rirazovar
