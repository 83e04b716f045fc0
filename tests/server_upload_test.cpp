// Uploads into the gallery server as the game sends them, and what comes
// back out of it.
#include <ctime>
#include <functional>
#include <regex>

#include "server/upload_check.h"
#include "server_fixture.h"

namespace {

using namespace servertest;

// Every test here talks to a live server, so Start runs right after the fixture's own set-up.
struct ServerUploadTest : ServerFixture {
  void SetUp() override {
    ServerFixture::SetUp();
    Start();
  }
};

// Produces the "YYYY-MM-DD" UTC date, ten characters plus the NUL, which the listing's date field
// is compared against.
std::string TodayUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

TEST_F(ServerUploadTest, StoredGardenIsListedAndItsFilesComeBackByteForByte) {
  Upload u;
  u.name = "Gr\xfcn corner";  // Latin-1, one byte a letter, as the game sends it
  u.save = GardenFile("Gr\xfcn corner", "gfx/backgrounds/market", "2",
                      {"5?300?400", "1000?-12?767", "21?1023?0"});
  // The server answers a stored upload with status 200.
  ASSERT_EQ(Send(u), 200);

  // Page 1 comes back as a count line followed by one line per garden, so a single upload gives
  // exactly two lines.
  const auto lines = Lines(Page(1));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "1");
  const auto pieces = Pieces(lines[1]);
  ASSERT_EQ(pieces.size(), 8u) << lines[1];
  // The first garden stored on a fresh server gets id 1, and its address is the host, the files
  // path and that id.
  EXPECT_EQ(pieces[0], Host() + gallery::kFilesPath + "1");
  EXPECT_EQ(pieces[1], u.name);
  EXPECT_EQ(pieces[2], TodayUtc());
  EXPECT_EQ(pieces[3], "Ann");
  EXPECT_EQ(pieces[4], "-");  // no vote yet
  // The new entry carries 0 in this field.
  EXPECT_EQ(pieces[5], "0");
  EXPECT_EQ(pieces[6], kPlayerId);
  EXPECT_EQ(pieces[7], "1");

  // The entry's own addresses, fetched as the game fetches them.
  const plat::HttpResponse thumb = plat::HttpGet(pieces[0] + ".jpg");
  ASSERT_TRUE(thumb.ok);
  EXPECT_EQ(thumb.status, 200);
  // The thumbnail fetched with ".jpg" must equal the JPEG that was uploaded.
  EXPECT_EQ(thumb.body, Thumbnail());
  const plat::HttpResponse save = plat::HttpGet(pieces[0] + ".sav");
  EXPECT_EQ(save.status, 200);
  // The garden file comes back byte for byte, including its Latin-1 byte.
  EXPECT_EQ(save.body, u.save);
}

TEST_F(ServerUploadTest, LineByLineWithPausesAsTheGameWritesIt) {
  const int fd = Connect(Port());
  ASSERT_GE(fd, 0);
  const auto lines = UploadLines(Upload());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_TRUE(SendAll(fd, lines[i]));
    ASSERT_TRUE(SendAll(fd, "\r\n"));
    // Pausing after each of the first 33 lines makes the server assemble the head and the first
    // parts from many short reads.
    if (i <= 32) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::string answer = ReadAnswer(fd);
  EXPECT_EQ(StatusOf(answer), 200) << answer;
  // The two empty lines after the body are not taken for a request.
  EXPECT_EQ(ReadAnswer(fd, 300), "");
  ::close(fd);
  // Only the one upload may be stored.
  EXPECT_EQ(Gardens(), 1);
}

TEST_F(ServerUploadTest, BodyArrivingInPiecesAnywhere) {
  const std::string bytes = UploadBytes(Upload());
  // The body starts right after the "\r\n\r\n" that ends the head, four bytes past where find
  // locates it.
  const std::size_t body = bytes.find("\r\n\r\n") + 4;
  // Inside the head; the first delimiter cut short, whole without its CR LF
  // (the game writes the two apart); inside a value; before the closing "--".
  for (std::size_t split :
       {body - 30, body + 1, body + 20, body + 34, body + 200, bytes.size() - 8}) {
    const int fd = Connect(Port());
    ASSERT_GE(fd, 0);
    SendAll(fd, bytes.substr(0, split));
    // The 20 ms pause gives the server time to read the first piece on its own before the rest
    // arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SendAll(fd, bytes.substr(split));
    EXPECT_EQ(StatusOf(ReadAnswer(fd)), 200) << "split at " << split - body;
    ::close(fd);
  }
  // One garden for each of the six split points, each sent on its own connection.
  EXPECT_EQ(Gardens(), 6);
}

TEST_F(ServerUploadTest, BadUploadsAreRefusedAndChangeNothing) {
  const std::string jpeg = Thumbnail();
  struct Case {
    const char* what;
    std::function<void(Upload&)> change;
  };
  // Each case starts from the default Upload, which is accepted, and changes one thing. For
  // example, "huge body" builds a name line of 2 << 20 = 2,097,152 bytes.
  const Case cases[] = {
      {"all five values empty",
       [](Upload& u) {
         // Sets the five fields of Upload in order, all to empty.
         u = Upload{"", "", "", "", ""};
       }},
      {"a picture for a garden", [&](Upload& u) { u.save = jpeg; }},
      {"empty garden file", [](Upload& u) { u.save = ""; }},
      {"name line only", [](Upload& u) { u.save = "Rose corner\r\n"; }},
      {"unknown layout", [](Upload& u) { u.save = GardenFile("R", "gfx/backgrounds/moon"); }},
      {"layout path with a slash more",
       [](Upload& u) { u.save = GardenFile("R", "gfx/backgrounds/park/"); }},
      {"grass 3", [](Upload& u) { u.save = GardenFile("R", "gfx/backgrounds/park", "3"); }},
      {"grass not a number",
       [](Upload& u) { u.save = GardenFile("R", "gfx/backgrounds/park", "x"); }},
      {"object line with a letter",
       [](Upload& u) { u.save = GardenFile("R", "gfx/backgrounds/park", "1", {"5?30x?400"}); }},
      {"object line short of a piece",
       [](Upload& u) { u.save = GardenFile("R", "gfx/backgrounds/park", "1", {"5?300"}); }},
      {"empty object line",
       [](Upload& u) {
         // A trailing empty line among the object lines must be refused, not skipped.
         u.save = GardenFile("R", "gfx/backgrounds/park", "1", {"5?1?2", ""});
       }},
      {"number past the int range",
       [](Upload& u) {
         // 9,999,999,999 is larger than 2,147,483,647, the largest 32-bit int.
         u.save = GardenFile("R", "gfx/backgrounds/park", "1", {"5?9999999999?1"});
       }},
      {"NUL in the garden file", [](Upload& u) { u.save.insert(3, 1, '\0'); }},
      {"thumbnail of the wrong size",
       [](Upload& u) { u.thumbText = base64_enc(Jpeg(256, 192), 1); }},
      {"truncated thumbnail",
       [&](Upload& u) { u.thumbText = base64_enc(jpeg.substr(0, jpeg.size() / 2), 1); }},
      {"PNG-looking thumbnail",
       [](Upload& u) { u.thumbText = base64_enc("\x89PNG\r\n\x1a\n", 1); }},
      {"thumbnail not in Base64", [](Upload& u) { u.thumbText = "not base64 at all!"; }},
      {"empty thumbnail", [](Upload& u) { u.thumbText = ""; }},
      {"& in the name", [](Upload& u) { u.name = "Roses & tulips"; }},
      {"& in the author", [](Upload& u) { u.author = "Ann&Bob"; }},
      {"& in the player id", [](Upload& u) { u.playerId = std::string(kPlayerId) + "&x"; }},
      {"tab in the name", [](Upload& u) { u.name = "Rose\tcorner"; }},
      {"line break in the author", [](Upload& u) { u.author = "Ann\r\nBob"; }},
      {"DEL in the name", [](Upload& u) { u.name = "Rose\x7f"; }},
      {"escape in the player id", [](Upload& u) { u.playerId = "\x1b[2J"; }},
      {"empty name", [](Upload& u) { u.name = ""; }},
      {"empty author", [](Upload& u) { u.author = ""; }},
      {"empty player id", [](Upload& u) { u.playerId = ""; }},
      {"name of 65 bytes", [](Upload& u) { u.name = std::string(65, 'r'); }},
      {"garden file over its cap",
       [](Upload& u) {
         // 30,000 object lines of nine characters come to 270,000 bytes before line ends.
         u.save = GardenFile("R", "gfx/backgrounds/park", "1",
                             std::vector<std::string>(30000, "5?300?400"));
       }},
      {"huge body", [](Upload& u) { u.save = GardenFile(std::string(2 << 20, 'x')); }},
      {"bytes after the thumbnail's end",
       [&](Upload& u) { u.thumbText = base64_enc(jpeg + "trailing", 1); }},
      {"10,001 objects",
       [](Upload& u) {
         // One object past the 10,000 that LimitsHoldExactlyAtTheirEdge requires to be accepted.
         u.save =
             GardenFile("R", "gfx/backgrounds/park", "1", std::vector<std::string>(10001, "5?3?4"));
       }},
      {"garden name line of 65 bytes",
       [](Upload& u) { u.save = GardenFile(std::string(65, 'r')); }},
  };
  for (const Case& c : cases) {
    Upload u;
    c.change(u);
    // Each case goes out on a new connection with the raw multipart bytes.
    const std::string answer = Exchange(Port(), UploadBytes(u));
    const int status = StatusOf(answer);
    // Any 4xx status passes. The message names the case and shows the status line.
    EXPECT_TRUE(status >= 400 && status < 500) << c.what << ": " << StatusLine(answer);
  }
  // After every refusal the server must still be empty: a count of 0, no listed entry, and no file
  // for id 1.
  EXPECT_EQ(Gardens(), 0);
  EXPECT_EQ(Page(1), "0\n");
  EXPECT_TRUE(Get(std::string(gallery::kFilesPath) + "1.sav").status == 404);
}

// A 64-byte name and 10,000 objects sit one below the 65 bytes and 10,001 objects refused above.
TEST_F(ServerUploadTest, LimitsHoldExactlyAtTheirEdge) {
  Upload u;
  u.save = GardenFile(std::string(64, 'r'), "gfx/backgrounds/park", "1",
                      std::vector<std::string>(10000, "5?3?4"));
  EXPECT_EQ(Send(u), 200);
}

// Thumbnails of every number of components libjpeg writes: only grey and
// colour are taken, and the others never reach a row buffer sized for them.
TEST_F(ServerUploadTest, ThumbnailsOfEveryComponentCount) {
  for (int components = 1; components <= 10; ++components) {
    Upload u;
    u.thumbText = base64_enc(JpegOfComponents(components), 1);
    // Only grey (one component) and colour (three components) are accepted, so two of the ten
    // uploads are stored.
    const bool taken = components == 1 || components == 3;
    EXPECT_EQ(Send(u), taken ? 200 : 400) << components << " components";
  }
  EXPECT_EQ(Gardens(), 2);
}

TEST_F(ServerUploadTest, FormsOtherThanTheGamesAreRefused) {
  const std::string good = UploadBytes(Upload());
  // Replaces the first occurrence of from in an upload that is otherwise accepted.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string bytes = good;
    bytes.replace(bytes.find(from), from.size(), to);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // "a field twice" renames the autor part to name, so one field is duplicated and another is
  // missing. "the delimiter never closed" breaks the closing "--" after the boundary's last
  // characters.
  const Case cases[] = {
      {"a field missing", replaced("name=\"thumb\"", "name=\"thumbnail\"")},
      {"a field twice", replaced("name=\"autor\"", "name=\"name\"")},
      {"not multipart", replaced("multipart/form-data", "application/x-www-form-urlencoded")},
      {"a GET", replaced("POST ", "GET ")},
      {"the delimiter never closed", replaced("K12--", "K12xx")},
      {"a part without a name", replaced("; name=\"csum\"", "; nane=\"csum\"")},
      {"a preamble", replaced("\r\n\r\n------------", "\r\n\r\nhello\r\n------------")},
      {"no Content-length", replaced("Content-length: ", "X-Length: ")},
  };
  for (const Case& c : cases) {
    const int status = StatusOf(Exchange(Port(), c.bytes));
    EXPECT_TRUE(status >= 400 && status < 500) << c.what << ": " << status;
  }
  EXPECT_EQ(Gardens(), 0);
}

// Round-trips every length from 0 to 199 bytes, both with and without a final line break, through
// the game's encoder and the server's decoder.
TEST(ServerUploadCheck, Base64DecodesWhatTheGameEncodes) {
  std::string data;
  for (int n = 0; n < 200; ++n) {
    for (int finalBreak : {0, 1}) {
      const auto decoded = gallery::DecodeBase64(base64_enc(data, finalBreak));
      ASSERT_TRUE(decoded) << n;
      EXPECT_EQ(*decoded, data) << n;
    }
    // n * 37 + 11 spreads the bytes over the whole char range. For example, n = 7 gives 270, which
    // is stored as 14.
    data += static_cast<char>(n * 37 + 11);
  }
}

// Refused: lengths that do not fill a group of four, padding in the wrong place or in excess,
// characters outside the alphabet, spaces and tabs, and data after a padded group even when a line
// break comes between them.
TEST(ServerUploadCheck, Base64RefusesBrokenText) {
  for (const char* text : {"A", "AB", "ABC", "AB=", "A===", "====", "AB=C", "AB==AB==", "ABC*",
                           "AB CD", "QUJD\tREVG", "ABCD=", "AB===", "ABC=\r\nABCD"}) {
    EXPECT_FALSE(gallery::DecodeBase64(text)) << text;
  }
}

}  // namespace
