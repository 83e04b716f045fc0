/*
 * Checks how plat::LoadSettings reads a key=value file and how plat::Setting answers from what was
 * loaded, falling back to the caller's default. Each test gets a fresh folder from mkdtemp.
 * TearDown reloads with an empty path before removing that folder, so one test's keys are not
 * still loaded when the next test runs. The second test loads the settings file that the build
 * writes into the test resource folder and requires every key the game asks for.
 */
#include "platform/settings.h"

#include <stdlib.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "platform/files.h"
#include "support/paths.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array, not
    // a string literal.
    char tmpl[] = "/tmp/floravia_settings_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    plat::LoadSettings("");
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

TEST_F(SettingsTest, KeysFromTheFileElseTheDefault) {
  std::string path = dir_ + "/settings.ini";
  // Mixes CR LF and bare LF line ends, a line without "=", an empty line, a key with an empty
  // value, and a last line with no line end.
  ASSERT_TRUE(plat::WriteWholeFile(path,
                                   "ogHost=127.0.0.1:8080\r\n"
                                   "moreGamesPage=http://x.example/more?a=b\n"
                                   "no equals sign\n"
                                   "\n"
                                   "loaderCaption=\n"
                                   "ogReferer=http://r.example/"));
  plat::LoadSettings(path);
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"ogHost", "127.0.0.1:8080"},                    // CR LF line end dropped
      {"moreGamesPage", "http://x.example/more?a=b"},  // "=" in the value kept
      {"loaderCaption", ""},                           // present, if empty
      {"ogReferer", "http://r.example/"},              // last line without LF
      {"missing", "fallback"},
      {"OGHOST", "fallback"},  // keys are exact
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(plat::Setting(c.key, "fallback"), c.value);
  }

  // A missing file leaves every default, also after an earlier load.
  plat::LoadSettings(dir_ + "/missing.ini");
  // Loading a missing file clears the keys from the earlier successful load instead of keeping
  // them.
  EXPECT_EQ(plat::Setting("ogHost", "gallery.default"), "gallery.default");
}

TEST_F(SettingsTest, TheBuildWritesEveryKeyIntoTheResourceFolder) {
  // TestResourceDir is joined without a separator, so its value must already end in one.
  plat::LoadSettings(std::string(TestResourceDir()) + "settings.ini");
  for (const char* key : {"ogHost", "moreGamesPage", "loaderCaption", "ogReferer"}) {
    SCOPED_TRACE(key);
    EXPECT_NE(plat::Setting(key, ""), "");
  }
  // A host, with no scheme or path.
  std::string host = plat::Setting("ogHost", "");
  EXPECT_EQ(host.find('/'), std::string::npos);
}

}  // namespace
