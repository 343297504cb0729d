#include <gtest/gtest.h>

#include "engine/core/engine_error.h"

namespace rirazovar {
namespace {

TEST(EngineError, EqualByMessageAndDescribedByItAlone)
{
    const EngineError error("Choose a supported paper size.");
    EXPECT_EQ(error, EngineError("Choose a supported paper size."));
    EXPECT_FALSE(error == EngineError("Choose a supported paper size"));
    EXPECT_STREQ(error.what(), "Choose a supported paper size.");
    try {
        throw error;
    } catch (const std::exception& caught) {
        EXPECT_STREQ(caught.what(), "Choose a supported paper size.");
    }
}

}  // namespace
}  // namespace rirazovar
