/*
 * Tests splitting on a one-character separator and stripping a path's extension. FirstString and
 * SecondString give the text before and after the first separator; with no match they give the
 * whole text and an empty string. Explode drops one trailing separator, splits the rest, and
 * always returns at least two pieces.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/strings.h"

namespace {

struct SplitCase {
  std::string text;
  std::string first;
  std::string second;
  std::vector<std::string> pieces;
};

TEST(StringSplitting, AmpersandTable) {
  const std::vector<SplitCase> cases = {
      {"a&b", "a", "b", {"a", "b"}},
      {"a&b&c", "a", "b&c", {"a", "b", "c"}},
      {"a", "a", "", {"a", ""}},
      {"", "", "", {"", ""}},
      {"&a", "", "a", {"", "a"}},
      {"a&", "a", "", {"a", ""}},
      {"&", "", "", {"", ""}},
      {"&&", "", "&", {"", ""}},
      {"a&&b", "a", "&b", {"a", "", "b"}},
      {"a&b&", "a", "b&", {"a", "b"}},
      {"a&b&&", "a", "b&&", {"a", "b", ""}},
      {"a&&", "a", "&", {"a", ""}},
  };
  // For example, "a&b&&" loses one trailing "&", so "a&b&" splits into a, b and an empty piece,
  // while "a&" becomes "a" padded to two pieces.
  for (const auto& c : cases) {
    SCOPED_TRACE("text: " + c.text);
    EXPECT_EQ(FirstString(c.text, "&"), c.first);
    EXPECT_EQ(SecondString(c.text, "&"), c.second);
    EXPECT_EQ(Explode(c.text, "&"), c.pieces);
  }
}

TEST(StringSplitting, SeparatorMustBeOneExactCharacter) {
  for (const std::string sep : {"", "&&"}) {
    SCOPED_TRACE("separator: " + sep);
    EXPECT_EQ(FirstString("a&&b", sep), "a&&b");
    EXPECT_EQ(SecondString("a&&b", sep), "");
    EXPECT_EQ(Explode("a&&b", sep), (std::vector<std::string>{"a&&b", ""}));
  }
  // Matching is case-sensitive, and only the first "=" splits the text.
  EXPECT_EQ(FirstString("xAy", "a"), "xAy");
  EXPECT_EQ(FirstString("userName=a=b", "="), "userName");
  EXPECT_EQ(SecondString("userName=a=b", "="), "a=b");
}

// The garden's files are found by this base: the saves browser deletes by
// it and the upload sends what lies beside it.
TEST(PathExtension, OnlyTheLastNameLosesItsExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"data/save3.sav", "data/save3"},
      {"data/save3.txt", "data/save3"},
      {"data/save3", "data/save3"},
      {"/home/a.b/data/save3", "/home/a.b/data/save3"},
      {"/home/a.b/data/save3.sav", "/home/a.b/data/save3"},
      {"data/save3.png.sav", "data/save3.png"},
      {"data/.sav", "data/"},
      {"save3.", "save3"},
      {"", ""},
  };
  // Only a dot in the last path component counts, and everything from the last such dot is
  // removed.
  for (const auto& [path, base] : cases) {
    SCOPED_TRACE("path: " + path);
    EXPECT_EQ(WithoutExtension(path), base);
  }
}

}  // namespace
