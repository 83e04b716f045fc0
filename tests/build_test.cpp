#include <gtest/gtest.h>

#include "shell/edition.h"

TEST(Build, EditionDefaultsToFloravia) { EXPECT_EQ(gEdition, Edition::Floravia); }
