#include <string>

#include <gtest/gtest.h>

#include "engine/print/print_error.h"

namespace rirazovar {
namespace {

TEST(PrintError, RetryableUnlessTheUserMustActOrAccessWasRefused)
{
    const struct {
        PrintError error;
        bool retryable;
    } cases[] = {
        {PrintError::timeout("Reading this photo from the Photos library takes too long."), true},
        {PrintError::photosExport("Photo X is not in this Photos library."), true},
        {PrintError::timeout("The photo could not be read (IMG_1.jpeg: Input/output error)."), true},
        {PrintError::timeout("could not be read (IMG_1.jpeg: Operation NOT Permitted)"), false},
        {PrintError::photosExport("Access Not Authorized by the owner"), false},
        {PrintError::timeout("error -1743 from the system"), false},
        {PrintError::photosExport("not permitted"), false},
        {PrintError::timeout("not permit"), true},
        {PrintError::failed("Anything at all, retry later"), false},
        {PrintError::failed(""), false},
        {PrintError::interrupted(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.retryable(), c.retryable) << c.error.what();
}

TEST(PrintError, DescribesItselfByItsMessage)
{
    const std::string message = "Photo “Ärger” can’t be printed.\nReplace it.";
    EXPECT_STREQ(PrintError::failed(message).what(), message.c_str());
    EXPECT_EQ(PrintError::timeout(message).message(), message);
    EXPECT_STREQ(PrintError::photosExport("x").what(), "x");
    EXPECT_STREQ(PrintError::interrupted().what(), "Print preparation paused.");
    EXPECT_EQ(PrintError::interrupted().message(), "");
    EXPECT_EQ(PrintError::interrupted().kind(), PrintError::Kind::interrupted);
}

TEST(PrintError, EqualByKindAndMessage)
{
    EXPECT_EQ(PrintError::interrupted(), PrintError::interrupted());
    EXPECT_EQ(PrintError::timeout("a"), PrintError::timeout("a"));
    EXPECT_NE(PrintError::timeout("a"), PrintError::timeout("b"));
    EXPECT_NE(PrintError::timeout("a"), PrintError::photosExport("a"));
    EXPECT_NE(PrintError::failed(""), PrintError::interrupted());
}

}  // namespace
}  // namespace rirazovar
