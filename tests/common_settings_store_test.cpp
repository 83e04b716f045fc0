/*
 * Tests the string store behind RegCreateKey, RegWriteString and RegReadString. Values are
 * addressed by a root number, a key path and a name, and are read back cut to a maximum length.
 * The store lives in the file named by SettingsStorePath(), which depends on myDocsFolder. The
 * fixture points myDocsFolder at a fresh temporary folder without a trailing slash and restores it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/globals.h"
#include "common/settings_store.h"
#include "platform/files.h"
#include "support/screen.h"

namespace {

// The root used throughout; 0x80000001 appears below as a second root, to show that roots are kept
// apart.
constexpr std::uint32_t kMachine = 0x80000002;
const std::string kKey = "Software\\Kelvora\\Floravia";

class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDocs_ = myDocsFolder;
    myDocsFolder = testsupport::MakeTempDir();
    myDocsFolder.pop_back();  // no trailing "/"
  }
  void TearDown() override { myDocsFolder = oldDocs_; }

 private:
  std::string oldDocs_;
};

TEST_F(SettingsStore, PlayerIdAcrossTwoRuns) {
  EXPECT_EQ(RegReadString(kMachine, kKey, "UserID", 1000), "");
  EXPECT_EQ(RegCreateKey(kMachine, kKey), 0);
  EXPECT_EQ(RegWriteString(kMachine, kKey, "UserID", "4711-abc"), 0);
  EXPECT_EQ(RegReadString(kMachine, kKey, "UserID", 1000), "4711-abc");

  // The next run starts from the file alone.
  TSettingsStore nextRun(SettingsStorePath());
  // A second store loaded from the same path sees the value, so a write reaches the file before
  // the call returns.
  nextRun.Load();
  EXPECT_EQ(nextRun.Read(kMachine, kKey, "UserID").value_or("<none>"), "4711-abc");
  EXPECT_EQ(plat::FileType(myDocsFolder + "/data/store.ini"), plat::kFileNone);

  EXPECT_EQ(RegWriteString(kMachine, kKey, "UserID", "second"), 0);
  EXPECT_EQ(RegReadString(kMachine, kKey, "UserID", 1000), "second");
}

TEST_F(SettingsStore, KeysAndNamesAreSeparate) {
  RegCreateKey(kMachine, kKey);
  RegWriteString(kMachine, kKey, "UserID", "one");
  RegWriteString(kMachine, kKey, "Other", "two");
  RegWriteString(kMachine, "Software\\Kelvora", "UserID", "three");
  RegWriteString(0x80000001, kKey, "UserID", "four");
  EXPECT_EQ(RegReadString(kMachine, kKey, "UserID", 1000), "one");
  EXPECT_EQ(RegReadString(kMachine, kKey, "Other", 1000), "two");
  EXPECT_EQ(RegReadString(kMachine, "Software\\Kelvora", "UserID", 1000), "three");
  EXPECT_EQ(RegReadString(0x80000001, kKey, "UserID", 1000), "four");
  // Lookups are exact: a parent key does not see its child's values, and names are case-sensitive.
  EXPECT_EQ(RegReadString(kMachine, "Software", "UserID", 1000), "");
  EXPECT_EQ(RegReadString(kMachine, kKey, "userid", 1000), "");
}

TEST_F(SettingsStore, AwkwardTextsRoundTrip) {
  const std::string key = "Soft[ware]\\K=y%41";
  const std::string name = "na=me[1]%";
  const std::string value = std::string("a=b\r\n[x]\0%25\\\xff ", 16) + " ";
  ASSERT_EQ(RegWriteString(kMachine, key, name, value), 0);
  ASSERT_EQ(RegWriteString(kMachine, key, "plain", "v"), 0);
  EXPECT_EQ(RegReadString(kMachine, key, name, 1000), value);
  EXPECT_EQ(RegReadString(kMachine, key, "plain", 1000), "v");
  // The value holds "=", CR, LF, brackets, percent escapes, a backslash, a NUL and a byte above
  // 127, and still round-trips. The last argument caps the length, so 3 keeps "a=b".
  EXPECT_EQ(RegReadString(kMachine, key, name, 3), "a=b");
}

TEST_F(SettingsStore, UnwritableFolderLeavesReadBackEmpty) {
  myDocsFolder += "/missing";
  EXPECT_NE(RegCreateKey(kMachine, kKey), 0);
  EXPECT_NE(RegWriteString(kMachine, kKey, "UserID", "x"), 0);
  EXPECT_EQ(RegReadString(kMachine, kKey, "UserID", 1000), "");
}

}  // namespace
