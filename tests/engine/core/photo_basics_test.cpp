#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/photo_id.h"
#include "engine/core/rounding.h"

namespace rirazovar {
namespace {

TEST(PhotoMathRounded, RoundsLikeFormattedOutput)
{
    const struct {
        double value;
        int places;
        double expected;
    } cases[] = {
        {0.12345, 3, 0.123}, {0.12351, 3, 0.124}, {2.675, 2, 2.67},  // 2.675 is stored just below 2.675
        {-1.0005, 3, -1.0},  {7.0, 0, 7.0},      {1e300, 3, 1e300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotoMath::rounded(c.value, c.places), c.expected) << c.value << " to " << c.places;
    EXPECT_TRUE(std::isnan(PhotoMath::rounded(std::nan(""), 3)));
    EXPECT_EQ(PhotoMath::rounded(HUGE_VAL, 3), HUGE_VAL);
}

TEST(PhotoID, TakesTheLastIdPairWhenItIsAString)
{
    const struct {
        const char* record;
        const char* id;
    } cases[] = {
        {R"({"id": "A1"})", "A1"},
        {R"({"id": "A1", "id": "B2"})", "B2"},
        {R"({"id": "A1", "id": 7})", ""},
        {R"({"name": "x"})", ""},
        {R"(["id"])", ""},
        {R"("id")", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(photoID(JSON::parse(c.record)), c.id) << c.record;
}

}  // namespace
}  // namespace rirazovar
