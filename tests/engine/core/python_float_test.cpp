#include "engine/core/python_float.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

TEST(PythonFloat, ReprMatchesPythonOnWorkedValues)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1, "1.0"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {100, "100.0"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {9007199254740992.0, "9007199254740992.0"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1e22, "1e+22"},
        {123456.789, "123456.789"},
        {1234567890123456.7, "1234567890123456.8"},
        {0.000123, "0.000123"},
        {1.0 / 3, "0.3333333333333333"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PythonFloat::repr(c.value), c.text) << c.text;
}

// Python wrote the repr of every value in this file once: special values, powers of ten around the
// switches between the three forms, and random bit patterns.
TEST(PythonFloat, ReprMatchesPythonOnGoldenTable)
{
    std::ifstream in(testing::sourceData("engine/core/data/float_repr_golden.txt"));
    ASSERT_TRUE(in) << "golden table missing";
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string bits, expected;
        fields >> bits >> expected;
        const std::uint64_t pattern = std::stoull(bits, nullptr, 16);
        double value;
        std::memcpy(&value, &pattern, sizeof value);
        EXPECT_EQ(PythonFloat::repr(value), expected) << bits;
        ++count;
    }
    EXPECT_GT(count, 1000);
}

}  // namespace
}  // namespace rirazovar
