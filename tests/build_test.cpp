/*
 * Checks that gEdition is Edition::Floravia in this build.
 */
#include <gtest/gtest.h>

#include "common/edition.h"

TEST(Build, EditionDefaultsToFloravia) { EXPECT_EQ(gEdition, Edition::Floravia); }
