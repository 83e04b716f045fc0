// What the gallery reads from and sends to its server, apart from screens.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <utility>

#include "common/globals.h"
#include "common/settings_store.h"
#include "gallery/gallery_net.h"
#include "garden/garden_text.h"
#include "platform/files.h"
#include "platform/net.h"
#include "support/fault_server.h"
#include "support/screen.h"

namespace {

// PageCountOf reads a line like a lenient atoi. Leading blanks and one sign are skipped, "$"
// starts hex in either case and "%" starts binary. Digits are taken until the first one the base
// can't hold, and values past int clamp to INT_MAX or INT_MIN. So "%101" is 4+0+1 = 5, "%102"
// stops at the 2 and gives 2, "$FG" stops at G and gives 15, and "0x10" stops at the x and gives
// 0.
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
    // The line is printed between quotes so that a failing empty case and a failing blank case can
    // be told apart.
    EXPECT_EQ(PageCountOf(c.line), c.pages) << '"' << c.line << '"';
  }
}

// An address is sendable only when it is not empty and holds no blank, tab, CR, LF, NUL, other
// control byte or DEL. Percent signs, bars, ampersands and bytes above 127 pass. The NUL case is
// built with an explicit length of 21 (16 characters, the NUL, then ".jpg") so the string does not
// end at the NUL.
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

// The values are pasted after "?page=", "&sort=", "&rated=" and "&csum=" with no escaping and no
// range check. A page of -1, or of 2147483648 (one past INT_MAX), appears exactly as written.
TEST(GalleryNetTest, PageRequestJoinsItsValuesAsTheyStand) {
  EXPECT_EQ(PageRequestAddress("h" + ogDown, 1, "date", "1", "0"),
            "h/community/floravia/gallery_download.php?page=1&sort=date&rated=1&csum=0");
  EXPECT_EQ(PageRequestAddress("h/s.php", -1, "rating", "0", "05Mar2024093015ab"),
            "h/s.php?page=-1&sort=rating&rated=0&csum=05Mar2024093015ab");
  EXPECT_EQ(PageRequestAddress("h/s.php", 2147483648LL, "date", "1", "0"),
            "h/s.php?page=2147483648&sort=date&rated=1&csum=0");
}

// StoredPlayerId reads the id from the settings store in myDocsFolder. It returns "" when nothing
// is stored or when the value holds anything but ASCII letters and digits. The test points
// myDocsFolder at a fresh folder so the store starts absent.
TEST(GalleryNetTest, PlayerIdIsReadOnlyAndOnlyLettersAndDigits) {
  const std::string saved = myDocsFolder;
  myDocsFolder = testsupport::MakeTempDir() + "docs";
  plat::CreateDirs(myDocsFolder);
  const std::string store = myDocsFolder + "/store.ini";

  // Asking before anything is stored gives "" and must not create store.ini.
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
    // The store's bytes are taken before the read so the check after it proves the read changed
    // nothing on disk.
    const std::string before = plat::ReadWholeFile(store).value_or("");
    EXPECT_EQ(StoredPlayerId(), c.id) << c.stored;
    EXPECT_EQ(plat::ReadWholeFile(store).value_or(""), before);
  }
  // The global folder is put back for the tests that follow.
  myDocsFolder = saved;
}

// A garden file of n object lines, padded with blanks in its name line to
// bytes when that is more.
std::string GardenOf(std::size_t n, std::size_t bytes = 0) {
  std::string objects;
  // Each object line is "21?k?300" with k = i % 1000, so k never exceeds three digits however many
  // objects are asked for.
  for (std::size_t i = 0; i < n; ++i) objects += "21?" + std::to_string(i % 1000) + "?300\r\n";
  const std::string rest = "\r\ngfx/backgrounds/park\r\n0\r\n" + objects;
  // The name line takes whatever the other lines leave of bytes, so the whole file is exactly
  // bytes long. With bytes 0, or any bytes not above rest.size() + 1, the name is a single 'n'.
  // rest is 27 bytes, so GardenOf(0) is 28.
  const std::size_t name = bytes > rest.size() + 1 ? bytes - rest.size() : 1;
  return std::string(name, 'n') + rest;
}

// A download is refused when the garden has more than kGardenFileMaxObjects object lines or more
// than kGardenFileMaxBytes bytes, whether or not Content-Length states its size.
TEST(GalleryNetTest, AGardenPastTheGallerysLimitsIsNoGarden) {
  plat::NetLimits limits;
  limits.maxBody = std::size_t{256} << 20;  // the download's own cap is what counts
  plat::SetNetLimits(limits);
  const std::string savedHost = std::exchange(ogHost, "");  // no popularity ping goes out
  const struct {
    const char* name;
    std::string body;
    bool lengthStated;
    bool taken;
  } cases[] = {
      {"as many objects as an upload may have", GardenOf(kGardenFileMaxObjects), true, true},
      {"one object more", GardenOf(kGardenFileMaxObjects + 1), true, false},
      {"four million one-character lines", GardenOf(0) + std::string(4200000, '\n'), false, false},
      {"as many bytes as an upload may have", GardenOf(5, kGardenFileMaxBytes), true, true},
      {"one byte more", GardenOf(5, kGardenFileMaxBytes + 1), true, false},
      {"one byte more, its length unstated", GardenOf(5, kGardenFileMaxBytes + 1), false, false},
      // Far past what the kernel's buffers hold: the server can only send
      // it whole when the game reads it all.
      {"64 MB", GardenOf(5, std::size_t{64} << 20), true, false},
      {"64 MB, its length unstated", GardenOf(5, std::size_t{64} << 20), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This is atomic because the handler sets it on the server's thread while this thread reads it
    // after the server ends.
    std::atomic<bool> sentWhole{false};
    std::optional<std::string> garden;
    {
      testsupport::FaultServer server([&](testsupport::FaultConnection& conn) {
        conn.ReadRequest();
        const std::string length =
            c.lengthStated ? "Content-Length: " + std::to_string(c.body.size()) + "\r\n" : "";
        // Send reports whether every byte went out. That result is only checked for bodies past 16
        // MiB.
        sentWhole = conn.Send("HTTP/1.0 200 OK\r\n" + length + "\r\n" + c.body);
      });
      garden = GardenDownload(server.Address("/files/1.sav"), "", nullptr);
    }  // the server has ended its answer
    // Both limits hold at their boundary: exactly the maximum is taken and returned byte for byte,
    // and one more gives no garden.
    EXPECT_EQ(garden.has_value(), c.taken);
    if (c.taken) {
      EXPECT_EQ(garden.value_or(""), c.body);
    }
    if (c.body.size() > (std::size_t{16} << 20)) {
      EXPECT_FALSE(sentWhole);
    }
  }
  // The default limits and the saved host are restored so later tests run with the usual settings.
  plat::SetNetLimits(plat::NetLimits{});
  ogHost = savedHost;
}

}  // namespace
