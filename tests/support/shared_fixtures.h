#pragma once
// Tests that read the shared fixtures, which a clone of the project alone does not have.
#include <gtest/gtest.h>

#include "tests/support/test_files.h"

// First statement of a test that reads a shared fixture: without it the test is skipped with a message
// naming the missing path, or fails where shared fixtures are required.
#define NEEDS_SHARED_FIXTURE(relative)                                                          \
    do {                                                                                        \
        if (const auto missing = ::rirazovar::testing::missingSharedFixture(relative)) {        \
            if (::rirazovar::testing::sharedFixturesRequired())                                 \
                GTEST_FAIL() << *missing;                                                       \
            GTEST_SKIP() << *missing;                                                           \
        }                                                                                       \
    } while (false)
