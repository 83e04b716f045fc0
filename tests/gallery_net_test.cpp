// What the gallery reads from and sends to its server, apart from screens.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/globals.h"
#include "common/settings_store.h"
#include "gallery/gallery_net.h"
#include "platform/files.h"
#include "support/screen.h"

namespace {

TEST(GalleryNetTest, PageCountLineReadsLikeAnInteger) {
  const struct {
    const char* line;
    int pages;
  } cases[] = {
      {"0", 0},
      {"", 0},
      {"abc", 0},
      {"-3", -3},
      {"12xyz", 12},
      {"$1F", 31},
      {"$1f", 31},
      {"%101", 5},
      {"-$10", -16},
      {" \t+7", 7},
      {"$", 0},
      {"-", 0},
      {"3 4", 3},
      {"0x10", 0},
      {"%102", 2},
      {"$FG", 15},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
      {"$FFFFFFFFFF", INT_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageCountOf(c.line), c.pages) << '"' << c.line << '"';
  }
}

TEST(GalleryNetTest, AddressesWithBlanksOrControlsAreNotSent) {
  const struct {
    std::string address;
    bool sendable;
  } cases[] = {
      {"gallery.example/files/17.jpg", true},
      {"127.0.0.1:8080/files/17.sav", true},
      {"host/p.php?id=a%41\xe9|&x=", true},  // 8-bit and odd characters travel as they are
      {"", false},
      {"gallery example/files/1.jpg", false},
      {"gallery.example/files/1 2.jpg", false},
      {"gallery.example/files/1.jpg\r\nX-Evil: 1", false},
      {std::string("gallery.example/\0.jpg", 21), false},
      {"gallery.example/\x01.jpg", false},
      {"gallery.example/\t.jpg", false},
      {"gallery.example/\x7f.jpg", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SendableAddress(c.address), c.sendable) << c.address;
  }
}

TEST(GalleryNetTest, PageRequestJoinsItsValuesAsTheyStand) {
  EXPECT_EQ(PageRequestAddress("h" + ogDown, 1, "date", "1", "0"),
            "h/community/floravia/gallery_download.php?page=1&sort=date&rated=1&csum=0");
  EXPECT_EQ(PageRequestAddress("h/s.php", -1, "rating", "0", "05Mar2024093015ab"),
            "h/s.php?page=-1&sort=rating&rated=0&csum=05Mar2024093015ab");
  EXPECT_EQ(PageRequestAddress("h/s.php", 2147483648LL, "date", "1", "0"),
            "h/s.php?page=2147483648&sort=date&rated=1&csum=0");
}

TEST(GalleryNetTest, PlayerIdIsReadOnlyAndOnlyLettersAndDigits) {
  const std::string saved = myDocsFolder;
  myDocsFolder = testsupport::MakeTempDir() + "docs";
  plat::CreateDirs(myDocsFolder);
  const std::string store = myDocsFolder + "/store.ini";

  EXPECT_EQ(StoredPlayerId(), "");
  EXPECT_EQ(plat::FileType(store), plat::kFileNone);  // nothing made

  const struct {
    std::string stored;
    std::string id;
  } cases[] = {
      {"05Mar2024093015abcdefghijklmnopqrstuvwxyzabcdefghijklmn",
       "05Mar2024093015abcdefghijklmnopqrstuvwxyzabcdefghijklmn"},
      {"short1", "short1"},
      {"with space", ""},
      {"a&sort=x", ""},
      {"id\r\n", ""},
      {"\xe9t\xe9", ""},
  };
  for (const auto& c : cases) {
    RegWriteString(kPlayerIdRoot, kPlayerIdKey, kPlayerIdName, c.stored);
    const std::string before = plat::ReadWholeFile(store).value_or("");
    EXPECT_EQ(StoredPlayerId(), c.id) << c.stored;
    EXPECT_EQ(plat::ReadWholeFile(store).value_or(""), before);
  }
  myDocsFolder = saved;
}

}  // namespace
