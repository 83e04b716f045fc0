#include <gtest/gtest.h>

#include <string>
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
  EXPECT_EQ(FirstString("xAy", "a"), "xAy");
  EXPECT_EQ(FirstString("userName=a=b", "="), "userName");
  EXPECT_EQ(SecondString("userName=a=b", "="), "a=b");
}

}  // namespace
