/*
 * Tests the gallery upload from the request lines up to SendSave as a whole, run against a
 * FaultServer that acts as a good, failing, silent or closing server. BuildRequestLines and
 * DrawDelimiterLine are checked on their own first, then WriteUploadRequest on the wire. After
 * that, SendSave is checked with the saved garden files, the player id store and the network.
 * Parse and Base64Decode turn a received request back into its form fields and the thumbnail JPEG,
 * so tests can compare them byte for byte with the files on disk. The UploadTest fixture points
 * the global docs folder at a fresh temporary folder and sets the referer and short network
 * limits; TearDown restores these globals and clears the host lookup and the length-sent hook.
 */
#include "gallery/upload.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "common/globals.h"
#include "common/settings_store.h"
#include "gallery/upload_request.h"
#include "garden/garden_text.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/net.h"
#include "platform/system.h"
#include "support/fault_server.h"
#include "support/german_locale.h"
#include "support/peak_memory.h"
#include "support/screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::FaultConnection;
using testsupport::FaultServer;
using testsupport::SecondsSince;

// kMachine and kKey address the settings entry that holds the player id under UserID; the tests
// only pass them on to the store calls.
constexpr std::uint32_t kMachine = 0x80000002;
const std::string kKey = "Software\\Kelvora\\Floravia";
// Each character after a delimiter's twelve dashes must come from this set, and DelimiterLine
// expects its first and last characters to turn up too.
const std::string kAlphabet = "yxcvbnmasdfghjklqwertzuiopYXCVBNMASDFGHJKLQWERTZUIOP0123456789";
// Garden text written as the .sav file; it ends in CR LF, and the upload must carry it byte for
// byte, so Parse has to keep that final CR LF in the save field.
const std::string kGarden = "Rose\r\n2\r\n12 100 200\r\n40 512 384\r\n";

// Base64 decoding that skips every character outside the alphabet, so the CR LF line breaks of the
// thumb field and the = padding fall away. Example: AA== gives two six-bit zeros, 12 bits, one
// zero byte, and the 4 leftover bits are dropped.
std::string Base64Decode(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int bits = 0;
  unsigned value = 0;
  for (char c : text) {
    auto at = alphabet.find(c);
    if (at == std::string::npos) continue;  // line breaks and padding
    // At most 13 bits are pending and only those below bits + 8 are read, so the high bits that
    // shift out of value do no harm.
    value = (value << 6) | static_cast<unsigned>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xff);
    }
  }
  return out;
}

// One upload as the server got it.
struct Received {
  std::string header;  // up to and without the blank line
  std::string body;    // everything after the blank line
  // Form field name to value as Parse cut it out; a field never reached stays absent, and
  // operator[] on it gives an empty string.
  std::map<std::string, std::string> fields;

  std::string HeaderLine(const std::string& name) const {
    auto at = header.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "<none>";
    auto end = header.find("\r\n", at + 2);
    return header.substr(at + 2, end - at - 2);
  }
};

// Splits a multipart body by RFC 2046: the CR LF before a delimiter belongs
// to the delimiter.
Received Parse(const std::string& bytes) {
  Received r;
  // Without a blank line the result has an empty header, body and fields.
  auto blank = bytes.find("\r\n\r\n");
  if (blank == std::string::npos) return r;
  r.header = bytes.substr(0, blank);
  r.body = bytes.substr(blank + 4);
  auto type = r.HeaderLine("Content-Type");
  auto param = type.find("boundary=");
  if (param == std::string::npos) return r;
  // The boundary parameter runs to the end of the Content-Type line, so it must be last there; the
  // delimiter is that parameter with two dashes in front.
  std::string delimiter = "--" + type.substr(param + 9);
  // The body must open with the first delimiter and its CR LF, otherwise no field is read.
  if (r.body.rfind(delimiter + "\r\n", 0) != 0) return r;
  std::size_t at = delimiter.size() + 2;
  for (;;) {
    // A part ends at the CR LF before the next delimiter, so a value keeps a CR LF of its own: the
    // save field of kGarden ends in one CR LF, not two.
    auto next = r.body.find("\r\n" + delimiter, at);
    if (next == std::string::npos) break;
    std::string part = r.body.substr(at, next - at);
    auto partBlank = part.find("\r\n\r\n");
    auto name = part.find("name=\"");
    if (partBlank != std::string::npos && name != std::string::npos) {
      auto quote = part.find('"', name + 6);
      r.fields[part.substr(name + 6, quote - name - 6)] = part.substr(partBlank + 4);
    }
    // Skips the CR LF and the delimiter; two dashes there mark the closing delimiter and end the
    // loop, otherwise the CR LF after the delimiter is skipped too.
    at = next + 2 + delimiter.size();
    if (r.body.compare(at, 2, "--") == 0) break;
    at += 2;
  }
  return r;
}

class UploadTest : public ::testing::Test {
 protected:
  // Saves the docs folder and referer before changing them so TearDown can put them back; the 300
  // ms connect, line and write limits are short, so the failing network cases below can meet their
  // 1.5 s bound.
  void SetUp() override {
    savedDocs_ = myDocsFolder;
    savedReferer_ = ogReferer;
    ogReferer = "http://www.floravia.example/";
    UseDocsFolder(testsupport::MakeTempDir() + "Floravia");
    plat::NetLimits limits;
    limits.connectMs = limits.lineMs = limits.writeMs = 300;
    plat::SetNetLimits(limits);
  }
  // Also clears the host lookup and the length-sent hook that single tests install, so a hanging
  // resolver or a waiting hook does not carry into the next test.
  void TearDown() override {
    myDocsFolder = savedDocs_;
    ogReferer = savedReferer_;
    plat::SetNetLimits(plat::NetLimits{});
    plat::SetHostLookup(nullptr);
    uploadLengthSentHook = nullptr;
  }

  // An ASSERT here only returns from this helper, so a failed folder creation marks the test
  // failed while the caller goes on.
  static void UseDocsFolder(const std::string& folder) {
    myDocsFolder = folder;
    ASSERT_TRUE(plat::CreateDirs(myDocsFolder + "/data"));
  }
  // A saved garden as the editor leaves it: base.png and base.sav.
  static void WriteSavedGarden(const std::string& base, int w = 256, int h = 192) {
    // The picture is one solid colour of w x h; the tests expect any such size to come out as a
    // 192x144 thumbnail.
    testsupport::WriteSolidPng(myDocsFolder + "/" + base + ".png", w, h, {40, 160, 60, 255});
    ASSERT_TRUE(plat::WriteWholeFile(myDocsFolder + "/" + base + ".sav", kGarden));
  }
  static std::string UploadThumb() {
    // The thumbnail SendSave leaves as data/temp.jpg; a missing file reads as an empty string,
    // which the tests take as no thumbnail written.
    return plat::ReadWholeFile(myDocsFolder + "/data/temp.jpg").value_or("");
  }
  static std::string StoredId() { return RegReadString(kMachine, kKey, "UserID", 1000); }

 private:
  std::string savedDocs_;
  std::string savedReferer_;
};

// Nine date characters (two digits, an English month abbreviation, four digits), six digits of a
// 24-hour time, then 40 lowercase letters: 2+3+4+6+40 = 55 characters, the size
// TheSavedGardensFiles expects.
const std::regex kPlayerId(
    "[0-9]{2}(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[0-9]{4}"
    "([01][0-9]|2[0-3])[0-5][0-9][0-5][0-9][a-z]{40}");

TEST(UploadRequest, LinesAndContentLength) {
  struct Case {
    const char* name;
    UploadValues values;
    std::string length;
  } cases[] = {
      {"five empty values", {}, "465"},
      {"values of 4, 3, 55, 60 and 80 bytes",
       {"Rose", "Ann", std::string(55, 'q'),
        "Rose\r\n2\r\n" + std::string(49, 'x') + "\r\n",  // CR LF counts 2 each
        std::string(72, 'A') + "\r\nAA==\r\n"},
       "667"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Guards the case data: in the second case save and thumb are 60 and 80 bytes. Content-length
    // is 465 for empty values and 465 + 4+3+55+60+80 = 667 otherwise, so it grows by exactly the
    // value bytes.
    ASSERT_EQ(c.values.gardenText.size() + c.values.thumbText.size(),
              c.values.name.empty() ? 0u : 140u);
    std::string delimiter = DrawDelimiterLine();
    auto lines = BuildRequestLines(ogSend, "gallery.floravia.example", c.values, delimiter);
    // 13 header lines with the blank one, four lines for each of the five fields, the closing
    // delimiter and two empty lines: 13 + 20 + 3 = 36.
    ASSERT_EQ(lines.size(), 36u);
    std::vector<std::string> header(lines.begin(), lines.begin() + 13);
    std::vector<std::string> expected = {
        "POST /community/floravia/gallery_upload.php HTTP/1.1",
        "User-Agent: Floravia",
        "Host: gallery.floravia.example",
        "Accept: text/html, image/png, image/jpeg, image/gif, image/x-xbitmap, */*",
        "Accept-Language: de, en",
        "Accept-Charset: windows-1252;q=1.0, utf-8;q=1.0, utf-16;q=1.0, iso-8859-1;q=0.6, "
        "*;q=0.1",
        "Accept-Encoding: deflate, gzip, x-gzip, identity, *;q=0",
        "Referer: " + ogReferer,
        "Connection: Keep-Alive, TE",
        "TE: deflate, gzip, chunked, identity, trailers",
        "Content-length: " + c.length,
        "Content-Type: multipart/form-data; boundary=" + delimiter.substr(2),
        "",
    };
    EXPECT_EQ(header, expected);
    // The Content-Type line is 44 characters of fixed text plus the 32 delimiter characters after
    // its two leading dashes, 76 in all.
    EXPECT_EQ(lines[11].size(), 76u);

    const char* fields[] = {"name", "autor", "csum", "save", "thumb"};
    const std::string* values[] = {&c.values.name, &c.values.author, &c.values.playerId,
                                   &c.values.gardenText, &c.values.thumbText};
    // Each field takes a delimiter line, its Content-Disposition line, an empty line and its
    // value, in this order.
    for (int f = 0; f < 5; ++f) {
      EXPECT_EQ(lines[13 + 4 * f], delimiter);
      EXPECT_EQ(lines[14 + 4 * f],
                std::string("Content-Disposition: form-data; name=\"") + fields[f] + "\"");
      EXPECT_EQ(lines[15 + 4 * f], "");
      EXPECT_EQ(lines[16 + 4 * f], *values[f]);
    }
    // In the list the closing delimiter is plain; RequestBytesOnTheWire sees it go out with two
    // dashes after it.
    EXPECT_EQ(lines[33], delimiter);
    EXPECT_EQ(lines[34], "");
    EXPECT_EQ(lines[35], "");
  }
}

TEST(UploadRequest, DelimiterLine) {
  std::set<char> seen;
  // Each of the 60 draws must be 12 dashes and 22 characters of kAlphabet, 34 in all.
  for (int i = 0; i < 60; ++i) {
    std::string line = DrawDelimiterLine();
    ASSERT_EQ(line.size(), 34u);
    EXPECT_EQ(line.substr(0, 12), "------------");
    for (char c : line.substr(12)) {
      ASSERT_NE(kAlphabet.find(c), std::string::npos) << line;
      seen.insert(c);
    }
    plat::Delay(1);  // a new seed
  }
  // The alphabet's ends are drawn too.
  EXPECT_TRUE(seen.count('y') && seen.count('9'));
}

TEST_F(UploadTest, RequestBytesOnTheWire) {
  struct Case {
    UploadValues values;
    std::size_t afterHeader;
  } cases[] = {
      {{}, 469},
      {{"Rose", "Ann", std::string(55, 'q'), std::string(58, 'x') + "\r\n",
        std::string(72, 'A') + "\r\nAA==\r\n"},
       671},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.afterHeader);
    // The server answers 200 with an empty body, so WriteUploadRequest gets a complete answer.
    FaultServer server(FaultServer::Answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    std::string delimiter = DrawDelimiterLine();
    auto lines = BuildRequestLines(ogSend, "127.0.0.1", c.values, delimiter);
    EXPECT_EQ(WriteUploadRequest("127.0.0.1", server.Port(), lines), 1);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& wire = requests[0];
    // The body on the wire is the Content-length plus the two empty lines after the closing
    // delimiter: 465 + 4 = 469 and 667 + 4 = 671.
    auto blank = wire.find("\r\n\r\n");
    ASSERT_NE(blank, std::string::npos);
    EXPECT_EQ(wire.size() - blank - 4, c.afterHeader);  // Content-length + 4
    EXPECT_EQ(wire.find("Content-length: ?"), std::string::npos);
    // The closing delimiter, then two empty lines, and nothing after.
    std::string tail = "\r\n" + delimiter + "--\r\n\r\n\r\n";
    EXPECT_EQ(wire.substr(wire.size() - tail.size()), tail);
    // A value that ends in CR LF is followed by an empty line, one that
    // doesn't directly by the next delimiter.
    if (!c.values.name.empty()) {
      EXPECT_NE(wire.find("\r\n\r\nRose\r\n" + delimiter + "\r\n"), std::string::npos);
      EXPECT_NE(wire.find("x\r\n\r\n" + delimiter + "\r\n"), std::string::npos);
    }
  }
}

TEST_F(UploadTest, SendsTheGardenItsThumbnailAndTheNames) {
  WriteSavedGarden("data/save3");
  FaultServer server(FaultServer::Status(200));
  EXPECT_EQ(SendSave("Rose", "Ann", "data/save3.sav", "127.0.0.1", ogSend, server.Port()), 1);

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  Received got = Parse(requests[0]);
  EXPECT_EQ(got.header.substr(0, got.header.find("\r\n")),
            "POST /community/floravia/gallery_upload.php HTTP/1.1");
  EXPECT_EQ(got.HeaderLine("Host"), "Host: 127.0.0.1");  // a bare host: no port
  EXPECT_EQ(got.HeaderLine("Referer"), "Referer: http://www.floravia.example/");
  // The stated length leaves out the last 4 bytes of the body, the two empty lines after the
  // closing delimiter.
  EXPECT_EQ(got.HeaderLine("Content-length"),
            "Content-length: " + std::to_string(got.body.size() - 4));
  EXPECT_EQ(got.fields["name"], "Rose");
  EXPECT_EQ(got.fields["autor"], "Ann");
  EXPECT_EQ(got.fields["csum"], StoredId());
  EXPECT_EQ(got.fields["save"], kGarden);  // byte for byte, its own final CR LF included

  // The thumb is the upload thumbnail left in the data folder, a 192x144 JPEG.
  const std::string& thumb = got.fields["thumb"];
  ASSERT_GE(thumb.size(), 2u);
  EXPECT_EQ(thumb.substr(thumb.size() - 2), "\r\n");
  // Walks the CR LF-ended lines of the Base64 text; none may be longer than 76 characters.
  for (std::size_t at = 0, end; (end = thumb.find("\r\n", at)) != std::string::npos; at = end + 2) {
    EXPECT_LE(end - at, 76u);
  }
  std::string jpeg = Base64Decode(thumb);
  // The decoded bytes must equal the file SendSave left in the data folder, so the thumb field
  // carries that file unchanged.
  EXPECT_EQ(jpeg, UploadThumb());
  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(jpeg.substr(0, 2), "\xff\xd8");
  auto picture = plat::LoadPixmapFromMemory(jpeg);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 192);
  EXPECT_EQ(picture->height, 144);
}

TEST_F(UploadTest, AHostWithAPortPointsTheConnectionThere) {
  WriteSavedGarden("data/save1");
  FaultServer server(FaultServer::Status(200));
  // The port handed in (80 from the saves browser) gives way to the host's own.
  EXPECT_EQ(SendSave("Rose", "Ann", "data/save1.sav", server.Host(), ogSend, 80), 1);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The Host line carries the host string as given, its port included.
  EXPECT_EQ(Parse(requests[0]).HeaderLine("Host"), "Host: " + server.Host());
}

TEST_F(UploadTest, TheSavedGardensFiles) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string path;
    int result;
    bool thumbWritten;
  } cases[] = {
      {"a whole garden", [] { WriteSavedGarden("data/save3"); }, "data/save3.sav", 1, true},
      {"another extension", [] { WriteSavedGarden("data/save3"); }, "data/save3.txt", 1, true},
      {"no extension", [] { WriteSavedGarden("data/save3"); }, "data/save3", 1, true},
      {"a thumbnail of another size", [] { WriteSavedGarden("data/save3", 301, 77); },
       "data/save3.sav", 1, true},
      {"a dot in a folder name",
       [] {
         // With a dot in the docs folder's name and none in the given path, the upload still finds
         // data/save3.sav and data/save3.png.
         UseDocsFolder(myDocsFolder + "/Floravia.v2");
         WriteSavedGarden("data/save3");
       },
       "data/save3", 1, true},
      {"no .png",
       [] {
         WriteSavedGarden("data/save3");
         plat::DeleteFile(myDocsFolder + "/data/save3.png");
       },
       "data/save3.sav", 0, false},
      {"no .sav",
       [] {
         WriteSavedGarden("data/save3");
         plat::DeleteFile(myDocsFolder + "/data/save3.sav");
       },
       "data/save3.sav", 0, false},
      {"a folder named like the .png",
       [] {
         WriteSavedGarden("data/save3");
         plat::DeleteFile(myDocsFolder + "/data/save3.png");
         plat::CreateDir(myDocsFolder + "/data/save3.png");
       },
       "data/save3.sav", 0, false},
      {"a .png that is no picture",
       [] {
         WriteSavedGarden("data/save3");
         // A .png that does not load as a picture also stops the upload before any thumbnail is
         // written.
         plat::WriteWholeFile(myDocsFolder + "/data/save3.png", "not a picture");
       },
       "data/save3.sav", 0, false},
      {"an empty .sav",
       [] {
         WriteSavedGarden("data/save3");
         // An empty .sav stops the upload only after the thumbnail is written, unlike a missing
         // .sav, which leaves no thumbnail.
         plat::WriteWholeFile(myDocsFolder + "/data/save3.sav", "");
       },
       "data/save3.sav", 0, true},
      {"a folder named like the .sav",
       [] {
         WriteSavedGarden("data/save3");
         plat::DeleteFile(myDocsFolder + "/data/save3.sav");
         // A folder in place of the .sav acts as the empty .sav does: thumbnail written, nothing
         // sent.
         plat::CreateDir(myDocsFolder + "/data/save3.sav");
       },
       "data/save3.sav", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts in its own fresh docs folder, so the files and thumbnail of one case never
    // reach the next.
    UseDocsFolder(testsupport::MakeTempDir() + "Floravia");
    c.prepare();
    FaultServer server(FaultServer::Status(200));
    EXPECT_EQ(SendSave("Rose", "Ann", c.path, "127.0.0.1", ogSend, server.Port()), c.result);
    // A request reaches the server only on success; every case that gives 0 sends nothing.
    EXPECT_EQ(server.Requests().size(), c.result == 1 ? 1u : 0u);
    EXPECT_EQ(StoredId().size(), 55u);  // made before any file is looked at
    std::string jpeg = UploadThumb();
    EXPECT_EQ(!jpeg.empty(), c.thumbWritten);
    // Whatever size the .png had, 256x192 or 301x77, the thumbnail comes out 192x144.
    if (c.thumbWritten) {
      auto picture = plat::LoadPixmapFromMemory(jpeg);
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->width, 192);
      EXPECT_EQ(picture->height, 144);
    }
    if (c.result == 1) {
      Received got = Parse(server.Requests()[0]);
      EXPECT_EQ(got.fields["save"], kGarden);
      EXPECT_EQ(Base64Decode(got.fields["thumb"]), jpeg);
    }
  }
}

// A garden file past what an upload may hold is not sent, and no more of it
// is read than shows that: a 400 MB one costs no 400 MB.
TEST_F(UploadTest, AGardenFilePastWhatAnUploadMayHoldIsNotSent) {
  const struct {
    const char* name;
    off_t size;  // the garden, then zeros
    int result;
  } cases[] = {
      {"as many bytes as an upload may hold", kGardenFileMaxBytes, 1},
      {"one byte more", kGardenFileMaxBytes + 1, 0},
      {"400 MB", 400'000'000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSavedGarden("data/save3");
    const std::string sav = myDocsFolder + "/data/save3.sav";
    ASSERT_EQ(::truncate(sav.c_str(), c.size), 0);  // a hole: no disk taken
    const std::string lastThumb = myDocsFolder + "/data/temp.jpg";
    // A marker in temp.jpg that must survive a refused garden, so the size check comes before the
    // thumbnail is made.
    ASSERT_TRUE(plat::WriteWholeFile(lastThumb, "the last upload's"));
    FaultServer server(FaultServer::Status(200));
    int result = -1;
    // Peak memory growth during SendSave must stay under 64 MiB, so a 400 MB garden cannot have
    // been read whole.
    const long grownKb = testsupport::PeakGrowthKb([&] {
      result = SendSave("Rose", "Ann", "data/save3.sav", "127.0.0.1", ogSend, server.Port());
    });
    EXPECT_EQ(result, c.result);
    EXPECT_LT(grownKb, 64 * 1024);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(c.result));
    if (c.result == 1) {
      // The garden at the limit goes out in full, all kGardenFileMaxBytes bytes.
      EXPECT_EQ(Parse(requests[0]).fields["save"].size(), kGardenFileMaxBytes);
    } else {
      EXPECT_EQ(plat::ReadWholeFile(lastThumb), "the last upload's");
    }
  }
}

TEST_F(UploadTest, AThumbnailThatCannotBeSavedWholeIsNotSent) {
  WriteSavedGarden("data/save3");
  ASSERT_FALSE(PlayerId().empty());  // the store is written before the limit below
  // A file-size limit cuts the JPEG short: half a thumbnail stays in the
  // file, and must not go out as this garden's.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, a write past the limit fails instead of ending the process; the old
  // limit and handler are restored right after the send.
  auto previous = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // 200 bytes is less than the JPEG needs, so the file stays cut at 200 bytes, as the last check
  // shows.
  small.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  FaultServer server(FaultServer::Status(200));
  int result = SendSave("Rose", "Ann", "data/save3.sav", "127.0.0.1", ogSend, server.Port());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(UploadThumb().size(), 200u);
}

TEST_F(UploadTest, PlayerIdIsKeptAcrossRuns) {
  WriteSavedGarden("data/save3");
  FaultServer server(FaultServer::Status(200));
  // A fresh store has no id, so this first upload must make one and store it.
  ASSERT_EQ(StoredId(), "");
  ASSERT_EQ(SendSave("Rose", "Ann", "data/save3.sav", "127.0.0.1", ogSend, server.Port()), 1);
  std::string id = StoredId();
  EXPECT_TRUE(std::regex_match(id, kPlayerId)) << id;
  // The store file's bytes after the first upload; the second upload must leave them exactly as
  // they are.
  std::string storeFile = plat::ReadWholeFile(SettingsStorePath()).value_or("");

  // A later run reads the same id from the store file and writes nothing.
  TSettingsStore nextRun(SettingsStorePath());
  nextRun.Load();
  EXPECT_EQ(nextRun.Read(kMachine, kKey, "UserID").value_or(""), id);
  ASSERT_EQ(SendSave("Rose", "Ann", "data/save3.sav", "127.0.0.1", ogSend, server.Port()), 1);
  EXPECT_EQ(plat::ReadWholeFile(SettingsStorePath()).value_or(""), storeFile);

  // A stored id of another form goes as it is and stays.
  RegWriteString(kMachine, kKey, "UserID", "4711");
  ASSERT_EQ(SendSave("Rose", "Ann", "data/save3.sav", "127.0.0.1", ogSend, server.Port()), 1);
  EXPECT_EQ(StoredId(), "4711");

  // All three uploads went to the same server, in order.
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(Parse(requests[0]).fields["csum"], id);
  EXPECT_EQ(Parse(requests[1]).fields["csum"], id);
  EXPECT_EQ(Parse(requests[2]).fields["csum"], "4711");
}

TEST_F(UploadTest, AStoreThatKeepsNothingGivesZero) {
  WriteSavedGarden("data/save3");
  ASSERT_TRUE(plat::CreateDir(SettingsStorePath()));  // a folder where the store file goes
  FaultServer server(FaultServer::Status(200));
  EXPECT_EQ(SendSave("Rose", "Ann", "data/save3.sav", "127.0.0.1", ogSend, server.Port()), 0);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(UploadThumb(), "");  // given up before the garden's files
}

TEST_F(UploadTest, TheServerAndTheWayThere) {
  auto previous = ::signal(SIGPIPE, SIG_DFL);  // a SIGPIPE would end the test program
  WriteSavedGarden("data/save3");
  struct Case {
    const char* name;
    FaultServer::Handler handler;  // none: the host alone decides
    std::string host;
    int result;
  } cases[] = {
      {"200", FaultServer::Status(200), "localhost", 1},
      {"201", FaultServer::Status(201), "localhost", 1},
      {"a 2xx status line, then nothing", FaultServer::StatusThenSilence(), "localhost", 1},
      {"500", FaultServer::Status(500), "localhost", 0},
      {"404", FaultServer::Status(404), "localhost", 0},
      {"no HTTP answer", FaultServer::Answer("200 OK\r\n"), "localhost", 0},
      {"accepts and stays silent", FaultServer::Silent(), "localhost", 0},
      {"closes after the header", FaultServer::CloseAfter(200), "localhost", 0},
      {"resets after the header", FaultServer::CloseAfter(200, true), "localhost", 0},
      {"refused", nullptr, "127.0.0.1", 0},
      {"a name that doesn't resolve", nullptr, "nosuchhost.invalid", 0},
      {"a lookup that hangs", nullptr, "hangs.test", 0},
  };
  // The flag sits in a shared_ptr the lookup captures by value, so it stays valid even if the
  // hanging lookup outlives this test; setting it at the end lets that lookup return an empty
  // list.
  auto release = std::make_shared<std::atomic<bool>>(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.host == "hangs.test") {  // a resolver that never answers
      plat::SetHostLookup([release](const std::string&) -> std::vector<std::uint32_t> {
        while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return {};
      });
    }
    std::unique_ptr<FaultServer> server;
    // Cases without a handler aim at a port that refuses connections; the two lookup cases carry
    // it too.
    int port = FaultServer::RefusedPort();
    if (c.handler) {
      server = std::make_unique<FaultServer>(c.handler);
      port = server->Port();
    }
    auto start = Clock::now();
    // Only a 2xx status line counts, even with nothing after it; other statuses, an answer without
    // HTTP, silence, a close or reset, refusal and lookup failure all give 0.
    EXPECT_EQ(SendSave("Rose", "Ann", "data/save3.sav", c.host, ogSend, port), c.result);
    // Each case, the hanging lookup included, must end within 1.5 s, so SendSave must not wait for
    // the lookup to return.
    EXPECT_LT(SecondsSince(start), 1.5);
  }
  *release = true;
  ::signal(SIGPIPE, previous);
}

// A server that answers as soon as it has the stated length and closes the
// connection, in order or with a reset: the two empty lines after the length
// then meet a closed connection, and the answer counts all the same.
TEST_F(UploadTest, AnAnswerBeforeTheLastEmptyLinesCounts) {
  auto previous = ::signal(SIGPIPE, SIG_DFL);  // a SIGPIPE would end the test program
  WriteSavedGarden("data/save3");
  const struct {
    const char* name;
    std::string answer;
    bool reset;
    int result;
  } cases[] = {
      {"200, closed", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, 1},
      {"200, reset", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true, 1},
      {"500, closed", "HTTP/1.1 500 Error\r\nContent-Length: 0\r\n\r\n", false, 0},
      {"no answer, closed", "", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on the server's thread once it has closed and read by the hook on SendSave's thread,
    // hence atomic.
    std::atomic<bool> closed{false};
    FaultServer server([&](FaultConnection& conn) {
      conn.ReadRequest();  // the head and the stated length, no more
      if (!c.answer.empty()) conn.Send(c.answer);
      conn.Close(c.reset);
      closed = true;
    });
    // The empty lines go once the server has closed, and its close is in.
    uploadLengthSentHook = [&] {
      const auto start = Clock::now();
      // Waits at most 5 s for the close, then 50 ms more, so the close has reached this side
      // before the empty lines are written.
      while (!closed && SecondsSince(start) < 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    EXPECT_EQ(SendSave("Rose", "Ann", "data/save3.sav", "127.0.0.1", ogSend, server.Port()),
              c.result);
    EXPECT_TRUE(closed);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The server still got the whole garden, since it read the full stated length before
    // answering.
    EXPECT_EQ(Parse(requests[0]).fields["save"], kGarden);
  }
  ::signal(SIGPIPE, previous);
}

class UploadUnderGermanLocale : public testsupport::GermanLocale {};

TEST_F(UploadUnderGermanLocale, PlayerIdFormat) {
  std::set<std::string> ids;
  std::set<char> letters;
  for (int i = 0; i < 300; ++i) {
    std::string before = plat::CurrentDate();
    std::string id = MakePlayerId();
    std::string after = plat::CurrentDate();
    ASSERT_TRUE(std::regex_match(id, kPlayerId)) << id;
    // The first nine characters are the date; it must equal the date read just before or just
    // after, spaces removed, so a change of day during the call still passes.
    std::string date = id.substr(0, 9);
    auto squeeze = [](std::string d) {
      std::erase(d, ' ');
      return d;
    };
    EXPECT_TRUE(date == squeeze(before) || date == squeeze(after)) << id;
    ids.insert(id);
    // Characters from index 15 on are the 40 letters, after 9 date and 6 time characters.
    letters.insert(id.begin() + 15, id.end());
  }
  // 300 ids made in a tight loop are all different, so the letter part varies even within one
  // second.
  EXPECT_EQ(ids.size(), 300u);
  EXPECT_EQ(letters.size(), 26u);  // a to z, each of them
}

}  // namespace
