// A fixture that runs a test under a German locale, built with localedef
// into a temporary folder (LOCPATH), so no locale need be installed
// system-wide; the time zone is UTC meanwhile.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

class GermanLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/floravia_locale_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::string cmd = "localedef -i de_DE -f UTF-8 " + dir_ + "/de_DE.UTF-8 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef (packages locales, libc-bin) needed";
    setenv("LOCPATH", dir_.c_str(), 1);
    const char* tz = std::getenv("TZ");
    savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  std::optional<std::string> savedTz_;
};

}  // namespace testsupport
