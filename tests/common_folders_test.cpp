/*
 * Tests how resource and data folders are found. BundleResourceURLFor cuts an executable path
 * after its app bundle and appends the resource folder. GetDataFolders builds the preferences
 * folder and its data subfolder under HOME, and HomeDir reads HOME within a length limit. The
 * DataFolders fixture points HOME at a fresh temporary folder and restores both HOME and
 * myDocsFolder afterwards, because both are process-wide.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/folders.h"
#include "common/globals.h"
#include "platform/files.h"
#include "support/screen.h"

namespace {

TEST(BundleResourceURL, FromExecutablePath) {
  const struct {
    std::string exe, name, dir, url;
  } cases[] = {
      {"/Games/X.app/Contents/MacOS/X", "", "", "/Games/X.app/Contents/Resources/"},
      {"/A.app/B.app/Contents/MacOS/B", "", "", "/A.app/Contents/Resources/"},
      {"/Games/X.APP/Contents/MacOS/X", "", "", "app/Contents/Resources/"},
      {"/usr/bin/floravia", "", "", "app/Contents/Resources/"},
      {"/Games/X.app/Contents/MacOS/X", "a.png", "gfx",
       "/Games/X.app/Contents/Resources/gfx/a.png"},
      {"/Games/X.app/Contents/MacOS/X", "a.png", "", "/Games/X.app/Contents/Resources/a.png"},
      {"/Games/X.app", "", "", "app/Contents/Resources/"},  // no "/" after ".app"
  };
  // The path is cut at the first ".app/", so a nested bundle resolves to the outer one. ".APP", or
  // ".app" with no "/" after it, falls back to the relative "app/Contents/Resources/". A non-empty
  // dir goes between the resource folder and the name.
  for (const auto& c : cases) {
    EXPECT_EQ(BundleResourceURLFor(c.exe, c.name, c.dir), c.url) << c.exe;
  }
}

class DataFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("HOME");
    hadHome_ = home != nullptr;
    if (hadHome_) oldHome_ = home;
    oldDocs_ = myDocsFolder;
    home_ = testsupport::MakeTempDir();
    // Stripped so that expected paths built as home_ + "/..." match without a doubled slash.
    if (home_.back() == '/') home_.pop_back();
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (hadHome_) {
      setenv("HOME", oldHome_.c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    myDocsFolder = oldDocs_;
  }
  std::string home_;

 private:
  bool hadHome_ = false;
  std::string oldHome_, oldDocs_;
};

TEST_F(DataFolders, FreshHomeGetsEveryMissingParent) {
  EXPECT_EQ(GetDataFolders(), 0);
  EXPECT_EQ(myDocsFolder, home_ + "/Library/Preferences/Floravia");
  EXPECT_EQ(plat::FileType(myDocsFolder), plat::kFileFolder);
  EXPECT_EQ(plat::FileType(myDocsFolder + "/data"), plat::kFileFolder);
}

TEST_F(DataFolders, PresentFoldersAreLeftAsTheyAre) {
  const std::string docs = home_ + "/Library/Preferences/Floravia";
  ASSERT_TRUE(plat::CreateDirs(docs + "/data"));
  ASSERT_TRUE(plat::WriteWholeFile(docs + "/data/options.ini", "fullScreen=0\r\n"));
  GetDataFolders();
  EXPECT_EQ(plat::ReadWholeFile(docs + "/data/options.ini").value_or(""), "fullScreen=0\r\n");
}

// A regular file where the folder should be is neither replaced nor given a data subfolder.
TEST_F(DataFolders, FileInTheWayIsLeftAlone) {
  const std::string docs = home_ + "/Library/Preferences/Floravia";
  ASSERT_TRUE(plat::CreateDirs(home_ + "/Library/Preferences"));
  ASSERT_TRUE(plat::WriteWholeFile(docs, "not a folder"));
  GetDataFolders();
  EXPECT_EQ(plat::FileType(docs), plat::kFileRegular);
  EXPECT_EQ(plat::ReadWholeFile(docs).value_or(""), "not a folder");
  EXPECT_EQ(plat::FileType(docs + "/data"), plat::kFileNone);
}

// 1022 bytes plus the leading "/" make 1023, the longest HOME accepted; one byte more gives an
// empty result.
TEST_F(DataFolders, HomeLongerThan1023BytesIsUnknown) {
  const std::string fits = "/" + std::string(1022, 'h');
  setenv("HOME", fits.c_str(), 1);
  EXPECT_EQ(HomeDir(), fits);
  const std::string tooLong = fits + "h";
  setenv("HOME", tooLong.c_str(), 1);
  EXPECT_EQ(HomeDir(), "");
}

}  // namespace
