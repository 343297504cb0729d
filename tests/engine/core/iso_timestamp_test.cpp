#include <chrono>

#include <gtest/gtest.h>

#include "engine/core/iso_timestamp.h"

namespace rirazovar {
namespace {

TEST(IsoTimestamp, WritesUTCWithMicrosecondsOnlyWhenThereAreAny)
{
    using namespace std::chrono;
    const struct {
        nanoseconds sinceEpoch;
        const char* text;
    } cases[] = {
        {seconds(0), "1970-01-01T00:00:00+00:00"},
        {seconds(1714566605), "2024-05-01T12:30:05+00:00"},
        {seconds(951782400), "2000-02-29T00:00:00+00:00"},
        {seconds(7258118399), "2199-12-31T23:59:59+00:00"},  // the clock counts nanoseconds: 2262 at most
        {seconds(1714566605) + milliseconds(250), "2024-05-01T12:30:05.250000+00:00"},
        {seconds(1714566605) + nanoseconds(999), "2024-05-01T12:30:05+00:00"},
        {seconds(1714566605) + nanoseconds(1000), "2024-05-01T12:30:05.000001+00:00"},
        {seconds(1714566605) + nanoseconds(999'999'999), "2024-05-01T12:30:05.999999+00:00"},
        {nanoseconds(-1), "1969-12-31T23:59:59.999999+00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isoTimestamp(system_clock::time_point(duration_cast<system_clock::duration>(c.sinceEpoch))), c.text)
            << c.sinceEpoch.count() << " ns";
}

}  // namespace
}  // namespace rirazovar
