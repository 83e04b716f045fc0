// Loading a page into the gallery browser: the count line, the entry
// lines and their cells, the thumbnails, and the faults of the server.
#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "gallery_fixture.h"
#include "garden/garden_text.h"

namespace {

using gallerytest::CellX;
using gallerytest::CellY;
using gallerytest::FakeGallery;
using gallerytest::GalleryTest;
using gallerytest::ThumbJpeg;
using testsupport::FaultConnection;

// A picture of one grey, JPEG or PNG.
std::string GreyPicture(int w, int h, bool png) {
  // All four channels of every pixel are 200, so the picture is an opaque flat grey.
  plat::Pixmap pm;
  pm.width = w;
  pm.height = h;
  // The width is widened to size_t before multiplying, so the byte count is computed in size_t
  // rather than int.
  pm.rgba.assign(static_cast<std::size_t>(w) * h * 4, 200);
  const std::string path = testsupport::MakeTempDir() + (png ? "grey.png" : "grey.jpg");
  if (png) {
    plat::SavePixmapPNG(pm, path, 9);
  } else {
    plat::SavePixmapJPEG(pm, path, 90);
  }
  // The encoded file's bytes become the body a fake server sends. A failed read gives "", which a
  // case would then see as an empty answer.
  return plat::ReadWholeFile(path).value_or("");
}

class GalleryPageTest : public GalleryTest {
 protected:
  // The browser as its visit makes it: the menu holds next and previous,
  // the request values are the first tab's.
  TOnlineGallery& Browser(const std::string& host) {
    // The browser comes from the GalleryTest fixture for this host. The fields below are set the
    // way a visit sets them before any page is loaded.
    TOnlineGallery& g = Gallery(host);
    // This is the csum value seen in every page request, as "&csum=0".
    g.csum = "0";
    g.menu = std::make_unique<TMainMenu>();
    // Next is added first and previous second, so submenus[0] and submenus[1] are the two buttons
    // that NextEnabled and PrevEnabled read. Swapping these lines would swap what the checks mean.
    g.menu->addSubMenu(625, 705, 140, 48, "gfx/buttons/next.png", 1, 0);
    g.menu->addSubMenu(120, 705, 134, 48, "gfx/buttons/prev.png", 2, 0);
    return g;
  }
  int NextEnabled() { return gallery_->menu->submenus[0]->head->enabled; }
  int PrevEnabled() { return gallery_->menu->submenus[1]->head->enabled; }

  // A page answer of these body lines, for every page request.
  void AnswerPages(const std::string& body) {
    // The answer is given only for page requests (targets that start with ogDown). Returning false
    // leaves every other target, such as thumbnails, to the fake's own answer.
    fake_.custom = [this, body](FaultConnection& c, const std::string& target) {
      if (target.rfind(ogDown, 0) != 0) return false;
      c.Send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body);
      return true;
    };
  }
  std::string Entry(const std::string& id, const std::string& host = "") {
    // The entry line comes from the fake with owner "owner"; its file base is on the fake's host
    // unless another host is given.
    return fake_.EntryLine({id, "Garden " + id, "owner"}, host.empty() ? fake_.Host() : host);
  }
  // A page already shown: page 2 of 3, one entry selected, the error line up.
  void ShowingAPage() {
    // This state differs from any freshly loaded page in every field the tests check. A check can
    // therefore tell whether Update kept the shown page or replaced it.
    gallery_->entries.clear();
    gallery_->entries.push_back(std::make_unique<TOnlineSave>());
    gallery_->entries[0]->name = "shown";
    gallery_->page = 2;
    gallery_->pages = 3;
    gallery_->selected = 1;
    gallery_->error = 1;
    // Both buttons are enabled here, matching a middle page.
    gallery_->menu->SubMenuActivity(1, 1);
    gallery_->menu->SubMenuActivity(2, 1);
  }
};

// The count line is read like PageCountOf, and pages always takes its value. A count of 0
// (including empty or junk) clears the browser to page 0 with both buttons off. A count of -3
// leaves page 1 out of range, so the shown page stays. Any positive count loads page 1, with next
// on (1 < pages) and previous off.
TEST_F(GalleryPageTest, CountLineDecidesWhatChanges) {
  Browser(fake_.Host());
  const struct {
    const char* count;
    int pages;
    bool kept;  // the page shown stays: out of range
    bool empty;
  } cases[] = {
      {"0", 0, false, true},       {"", 0, false, true},
      {"abc", 0, false, true},     {"-3", -3, true, false},
      {"12xyz", 12, false, false}, {"$1F", 31, false, false},
      {" +2", 2, false, false},    {"99999999999", INT_MAX, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    AnswerPages(std::string(c.count) + "\r\n" + Entry("7") + "\r\n");
    ShowingAPage();
    // Update reports 1 in every case, even when the shown page is kept.
    EXPECT_EQ(gallery_->Update(1), 1);
    EXPECT_EQ(gallery_->pages, c.pages);
    if (c.kept) {
      EXPECT_EQ(gallery_->page, 2);
      ASSERT_EQ(gallery_->entries.size(), 1u);
      EXPECT_EQ(gallery_->entries[0]->name, "shown");
      EXPECT_EQ(gallery_->selected, 1);
      EXPECT_EQ(gallery_->error, 1);
      EXPECT_EQ(NextEnabled(), 1);
      EXPECT_EQ(PrevEnabled(), 1);
    } else if (c.empty) {
      EXPECT_EQ(gallery_->page, 0);
      EXPECT_TRUE(gallery_->entries.empty());
      EXPECT_EQ(gallery_->selected, 0);
      EXPECT_EQ(gallery_->error, 0);
      EXPECT_EQ(NextEnabled(), 0);
      EXPECT_EQ(PrevEnabled(), 0);
    } else {
      EXPECT_EQ(gallery_->page, 1);
      ASSERT_EQ(gallery_->entries.size(), 1u);
      EXPECT_EQ(gallery_->entries[0]->gardenId, "7");
      EXPECT_EQ(gallery_->selected, 0);
      EXPECT_EQ(gallery_->error, 0);
      EXPECT_EQ(NextEnabled(), 1);
      EXPECT_EQ(PrevEnabled(), 0);
    }
  }
}

TEST_F(GalleryPageTest, PagesOutOfRangeKeepThePageShown) {
  Browser(fake_.Host());
  // Twenty gardens at nine a page give three pages: 9 + 9 + 2, so page 3 holds two entries.
  fake_.AddGardens(20);  // three pages
  for (std::int64_t asked :
       {std::int64_t{0}, std::int64_t{4}, std::int64_t{-1}, std::int64_t{INT_MAX} + 1}) {
    SCOPED_TRACE(asked);
    ShowingAPage();
    // pages is set to a wrong value so the check below shows it is refreshed from the answer's
    // count (3) even when the page asked for is refused.
    gallery_->pages = 7;
    EXPECT_EQ(gallery_->Update(asked), 1);
    EXPECT_EQ(gallery_->pages, 3);
    EXPECT_EQ(gallery_->page, 2);
    EXPECT_EQ(gallery_->entries.size(), 1u);
    EXPECT_EQ(gallery_->selected, 1);
    EXPECT_EQ(gallery_->error, 1);
  }
  // Page 3 is the last one: next goes off and previous on.
  EXPECT_EQ(gallery_->Update(3), 1);
  EXPECT_EQ(gallery_->page, 3);
  EXPECT_EQ(gallery_->entries.size(), 2u);
  EXPECT_EQ(NextEnabled(), 0);
  EXPECT_EQ(PrevEnabled(), 1);
}

// Only lines of at least eight '&'-separated pieces with a non-empty eighth piece become entries.
// The empty line, the seven-piece line and Entry("3") cut after its last '&' are skipped, and
// pieces past the eighth are ignored. That leaves entries 1, 2 and 4 to 9, eight in all. Cells run
// left to right, then top to bottom, 232 apart in x from 120 and 204 apart in y from 60, so the
// eighth is at column 1, row 2: (352, 468).
TEST_F(GalleryPageTest, EveryWholeEntryLineTakesTheNextCell) {
  Browser(fake_.Host());
  std::string body = "1\r\n";
  body += Entry("1") + "\r\n";
  body += "\r\n";                                                    // empty
  body += "a&b&c&d&e&f&g\r\n";                                       // seven pieces
  body += Entry("2") + "&extra&more\r\n";                            // pieces past the eighth
  body += Entry("3").substr(0, Entry("3").rfind('&') + 1) + "\r\n";  // last piece empty
  for (int i = 4; i <= 9; ++i) body += Entry(std::to_string(i)) + "\r\n";
  AnswerPages(body);
  EXPECT_EQ(gallery_->Update(1), 1);
  ASSERT_EQ(gallery_->entries.size(), 8u);
  const struct {
    int x, y;
  } cells[] = {{120, 60},  {352, 60},  {584, 60},  {120, 264},
               {352, 264}, {584, 264}, {120, 468}, {352, 468}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(gallery_->entries[i]->x, cells[i].x) << i;
    EXPECT_EQ(gallery_->entries[i]->y, cells[i].y) << i;
  }
  // The pieces fill saveUrl (the base plus ".sav"), name, date, author, rating, popularity, owner
  // id and garden id, in that order. Here the fake's second line gives these values.
  const TOnlineSave& second = *gallery_->entries[1];
  EXPECT_EQ(second.gardenId, "2");
  EXPECT_EQ(second.saveUrl, fake_.Host() + "/files/2.sav");
  EXPECT_EQ(second.name, "Garden 2");
  EXPECT_EQ(second.author, "Author 2");
  EXPECT_EQ(second.rating, "4.5");
  EXPECT_EQ(second.popularity, "20");
  EXPECT_EQ(second.ownerId, "owner");
  EXPECT_EQ(gallery_->entries[2]->gardenId, "4");
  // One thumbnail request a whole line.
  EXPECT_EQ(fake_.TargetsOf("/files/").size(), 8u);
}

// A page may list any number of entries; the grid has nine cells. A fourth
// row (from the tenth, at y 672) would lie under the buttons: the load ends
// with the last cell.
TEST_F(GalleryPageTest, APageKeepsNoMoreEntriesThanTheGridHasCells) {
  // The fake and its request log persist across these three runs.
  for (int listed : {10, 12, 10000}) {
    SCOPED_TRACE(listed);
    Browser(fake_.Host());
    // Earlier thumbnail requests are counted first so the check below sees only this run's
    // requests.
    const std::size_t before = fake_.TargetsOf("/files/").size();
    std::string body = "5\r\n";
    for (int i = 1; i <= listed; ++i) body += Entry(std::to_string(i)) + "\r\n";
    AnswerPages(body);
    // Page 2 of 5 is in range, so both buttons are on afterwards.
    EXPECT_EQ(gallery_->Update(2), 1);
    ASSERT_EQ(gallery_->entries.size(), 9u);
    const TOnlineSave& last = *gallery_->entries.back();
    EXPECT_EQ(last.gardenId, "9");
    EXPECT_EQ(last.x, 584);
    EXPECT_EQ(last.y, 468);
    std::vector<std::string> thumbs;
    for (int i = 1; i <= 9; ++i) thumbs.push_back("/files/" + std::to_string(i) + ".jpg");
    const std::vector<std::string> fetched = fake_.TargetsOf("/files/");
    // Exactly the nine thumbnails are fetched, in list order. The tenth entry is never requested
    // because the load stops at the last cell.
    EXPECT_EQ(std::vector<std::string>(fetched.begin() + before, fetched.end()), thumbs);
    // The page itself is as the answer told it.
    EXPECT_EQ(gallery_->page, 2);
    EXPECT_EQ(gallery_->pages, 5);
    EXPECT_EQ(gallery_->selected, 0);
    EXPECT_EQ(gallery_->error, 0);
    EXPECT_EQ(NextEnabled(), 1);
    EXPECT_EQ(PrevEnabled(), 1);
  }
}

// The line is split at every '&', so "Rose & Tulip" becomes name "Rose " and date " Tulip". Every
// later piece moves one place: the garden id is the eighth piece, "own", and "42" falls past the
// eighth and is dropped. A bare "\n" also ends a line.
TEST_F(GalleryPageTest, AnAmpersandInANameShiftsTheLaterPieces) {
  Browser(fake_.Host());
  AnswerPages("1\n" + fake_.Host() + "/files/1&Rose & Tulip&May&Ann&5&9&own&42\n");
  gallery_->Update(1);
  ASSERT_EQ(gallery_->entries.size(), 1u);
  const TOnlineSave& e = *gallery_->entries[0];
  EXPECT_EQ(e.name, "Rose ");
  EXPECT_EQ(e.date, " Tulip");
  EXPECT_EQ(e.author, "May");
  EXPECT_EQ(e.gardenId, "own");
}

TEST_F(GalleryPageTest, RequestsGoOutAsTheirTwoLines) {
  Browser(fake_.Host());
  fake_.AddGardens(1);
  gallery_->Update(1);
  // One garden on one page makes two requests, in this order: the page, then its thumbnail. Each
  // is an HTTP/1.0 GET with a Host header and nothing else.
  const auto requests = fake_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0],
            "GET /community/floravia/gallery_download.php?page=1&sort=date&rated=1&csum=0 "
            "HTTP/1.0\r\nHost: " +
                fake_.Host() + "\r\n\r\n");
  EXPECT_EQ(requests[1], "GET /files/1.jpg HTTP/1.0\r\nHost: " + fake_.Host() + "\r\n\r\n");
}

TEST_F(GalleryPageTest, FaultsOfTheServer) {
  // The port comes from FaultServer::RefusedPort, and the refused case sends its page request
  // there.
  const std::string badHost =
      "127.0.0.1:" + std::to_string(testsupport::FaultServer::RefusedPort());
  const struct {
    const char* name;
    std::function<bool(FaultConnection&, const std::string&)> answer;
    std::string host;  // of the page request; the fake's when empty
    int result;
    int error;
    std::size_t entries;  // afterwards: 1 is the page shown before
    int pages;
  } cases[] = {
      {"refused", nullptr, badHost, 0, 1, 1, 3},
      {"silent",
       [](FaultConnection& c, const std::string&) {
         c.StaySilent();
         return true;
       },
       "", 0, 1, 1, 3},
      {"status line then nothing",
       [](FaultConnection& c, const std::string&) {
         c.Send("HTTP/1.0 200 OK\r\n");
         c.StaySilent();
         return true;
       },
       "", 0, 1, 1, 3},
      {"error status with an HTML page",
       [](FaultConnection& c, const std::string&) {
         gallerytest::SendHttp(c, 500, "<html>\n<body>Server error</body>\n</html>\n");
         return true;
       },
       "", 0, 1, 1, 3},
      {"closed without a byte", [](FaultConnection&, const std::string&) { return true; }, "", 1, 0,
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own fake server, so one case's hanging connection can't reach the next.
    // It is stopped at the end of the iteration.
    FakeGallery fake;
    fake.custom = c.answer;
    Browser(c.host.empty() ? fake.Host() : c.host);
    plat::NetLimits limits;
    // lineMs is lowered to 300, so the two silent answers fail within the test's time instead of
    // waiting on the default.
    limits.lineMs = 300;
    plat::SetNetLimits(limits);
    ShowingAPage();
    // The error flag that ShowingAPage raised is cleared, so an error of 1 afterwards can only
    // come from this Update.
    gallery_->error = 0;
    // Refusal, silence, a status line with nothing after it, and a 500 page all fail: Update gives
    // 0, raises the error, and keeps the shown page and its pages. A connection closed without a
    // byte reads as an empty answer, so it loads as a count of 0: result 1, no entries, 0 pages.
    EXPECT_EQ(gallery_->Update(1), c.result);
    EXPECT_EQ(gallery_->error, c.error);
    EXPECT_EQ(gallery_->entries.size(), c.entries);
    EXPECT_EQ(gallery_->pages, c.pages);
    fake.Stop();
  }
}

// A thumbnail request's answer: status and body.
std::function<bool(FaultConnection&, const std::string&)> Answers(int status, std::string body) {
  // The body is moved into the closure, which owns it for every call. Returning true tells the
  // fake the request was answered.
  return [status, body = std::move(body)](FaultConnection& c, const std::string&) {
    gallerytest::SendHttp(c, status, body);
    return true;
  };
}

// The first thumbnail that fails ends the load. Update gives 0 and raises the error, the entries
// before the failing one stay, and page and pages keep the values the answer gave (2 of 4). The
// last three cases have an address SendableAddress refuses, so no request for the second thumbnail
// goes out at all.
TEST_F(GalleryPageTest, AThumbnailThatFailsEndsTheLoad) {
  const struct {
    const char* name;
    std::string fileBase;  // of the second entry
    std::function<bool(FaultConnection&, const std::string&)> thumb;
    bool requested;
  } cases[] = {
      {"not a picture", "", Answers(200, "\xff\xd8\xff\xe0 this is not a JPEG at all"), true},
      {"empty", "", Answers(200, ""), true},
      {"wider than a network picture may be", "",
       Answers(200, GreyPicture(plat::kNetworkPictureMaxSide + 1, 8, false)), true},
      // What the gallery serves is the upload's 192x144 thumbnail.
      {"a JPEG wider than its cell", "", Answers(200, GreyPicture(193, 144, false)), true},
      {"a PNG taller than its cell", "", Answers(200, GreyPicture(192, 145, true)), true},
      {"a small PNG of 1024x1024", "", Answers(200, GreyPicture(1024, 1024, true)), true},
      {"error page", "", Answers(404, "<html>missing</html>"), true},
      {"host with a blank", "127.0.0.1 evil/files/2", nullptr, false},
      {"host with a control character", "127.0.0.1\x01/files/2", nullptr, false},
      {"path with CR LF", "HOST/files/2\r\nX: y", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Browser(fake_.Host());
    std::string second = c.fileBase.empty() ? fake_.Host() + "/files/2" : c.fileBase;
    // The "HOST" prefix is replaced by the fake's host so the CR LF case addresses the running
    // fake.
    if (second.rfind("HOST", 0) == 0) second.replace(0, 4, fake_.Host());
    const std::string body =
        "4\n" + Entry("1") + "\n" + second + "&Two&d&a&r&p&o&2\n" + Entry("3") + "\n";
    // The handler captures the case and body by reference; both live until the end of this
    // iteration, which is as long as Update uses them.
    fake_.custom = [&](FaultConnection& conn, const std::string& target) {
      if (target.rfind(ogDown, 0) == 0) {
        conn.Send("HTTP/1.0 200 OK\r\n\r\n" + body);
        return true;
      }
      // Only the second entry's thumbnail gets the case's answer. Other thumbnails fall back to
      // the fake's default.
      if (target.rfind("/files/2", 0) == 0 && c.thumb) return c.thumb(conn, target);
      return false;
    };
    // The total before this run lets the check below count only this run's requests.
    const std::size_t before = fake_.Targets().size();
    ShowingAPage();
    gallery_->error = 0;
    EXPECT_EQ(gallery_->Update(2), 0);
    EXPECT_EQ(gallery_->error, 1);
    ASSERT_EQ(gallery_->entries.size(), 1u);  // the one before the failing one
    EXPECT_EQ(gallery_->entries[0]->gardenId, "1");
    EXPECT_EQ(gallery_->page, 2);
    EXPECT_EQ(gallery_->pages, 4);
    // The page request, the first thumbnail, and the second only when sendable.
    EXPECT_EQ(fake_.Targets().size() - before, c.requested ? 3u : 2u);
  }
}

// What the gallery serves is the upload's thumbnail, of 64 KiB at most: a
// longer answer is refused as it comes, a stated length past it unread,
// without waiting for the rest.
TEST_F(GalleryPageTest, AThumbnailPastWhatAnUploadMayHoldIsRefusedAsItComes) {
  const std::string jpeg = ThumbJpeg(60, 170, 90);
  // Zero bytes are appended after the real JPEG so the body is exactly size bytes. size must be at
  // least the JPEG's length.
  const auto padded = [&](std::size_t size) { return jpeg + std::string(size - jpeg.size(), 0); };
  constexpr std::size_t kCap = kUploadThumbnailMaxBytes;
  const struct {
    const char* name;
    std::string body;    // sent
    std::size_t stated;  // Content-Length; 0 none
    bool held;           // the connection stays open after the body
    bool shown;
  } cases[] = {
      {"as many bytes as an upload may hold", padded(kCap), kCap, true, true},
      {"as many, their length unstated", padded(kCap), 0, false, true},
      {"one byte more", padded(kCap + 1), kCap + 1, true, false},
      {"one byte more, unstated", padded(kCap + 1), 0, true, false},
      {"8.3 MB stated, their first bytes sent", jpeg, 8300000, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Browser(fake_.Host());
    fake_.custom = [&](FaultConnection& conn, const std::string& target) {
      if (target.rfind(ogDown, 0) == 0) {
        conn.Send("HTTP/1.0 200 OK\r\n\r\n1\n" + Entry("1") + "\n");
        return true;
      }
      std::string head = "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n";
      if (c.stated != 0) head += "Content-Length: " + std::to_string(c.stated) + "\r\n";
      conn.Send(head + "\r\n" + c.body);
      // A held connection stays open 20 s after the body. Finishing within 5 s then shows the
      // reader stopped at the stated length, or at the cap, without waiting for the close.
      if (c.held) conn.Pause(20000);
      return true;
    };
    const auto start = std::chrono::steady_clock::now();
    // Exactly the cap is shown, with or without a stated length. One byte more is refused whether
    // it is stated or only arrives. A stated 8.3 MB is refused although only the JPEG's first
    // bytes are sent.
    EXPECT_EQ(gallery_->Update(1), c.shown ? 1 : 0);
    // The 5-second bound is well under the 20-second hold, so any case that waited on the open
    // connection fails here.
    EXPECT_LT(testsupport::SecondsSince(start), 5.0);
    EXPECT_EQ(gallery_->entries.size(), c.shown ? 1u : 0u);
    EXPECT_EQ(gallery_->error, c.shown ? 0 : 1);
  }
}

TEST_F(GalleryPageTest, PureBlackThumbnailPixelsAreTransparent) {
  Browser(fake_.Host());
  const std::string thumb = ThumbJpeg(200, 60, 60, true);
  fake_.custom = [&](FaultConnection& c, const std::string& target) {
    if (target.rfind("/files/", 0) != 0) return false;
    gallerytest::SendHttp(c, 200, thumb);
    return true;
  };
  fake_.AddGardens(1);
  gallery_->Update(1);
  ASSERT_EQ(gallery_->entries.size(), 1u);
  const plat::Pixmap& pixels = gallery_->entries[0]->image->FramePixels(0);
  // (96, 72) is the centre of the 192x144 thumbnail; index 3 is its alpha.
  EXPECT_EQ(pixels.At(96, 72)[3], 0);    // the black middle
  EXPECT_EQ(pixels.At(10, 10)[3], 255);  // the red rest

  // Drawn in the grid, the dialog panel shows through the middle.
  testsupport::Rgba middle, rest;
  // The fixture calls onFrame_ during the draw, so the pixels are read from the finished frame at
  // the first cell's offset.
  onFrame_ = [&](int, int) {
    middle = testsupport::ReadPixel(CellX(0) + 96, CellY(0) + 72);
    rest = testsupport::ReadPixel(CellX(0) + 10, CellY(0) + 10);
  };
  gallery_->Draw(0);
  EXPECT_NEAR(middle.r, 0x4a, 3);
  EXPECT_NEAR(middle.g, 0x38, 3);
  EXPECT_NEAR(middle.b, 0x26, 3);
  // The looser bound on the rest allows for the thumbnail's JPEG coding of its colour.
  EXPECT_NEAR(rest.r, 200, 6);
  EXPECT_NEAR(rest.g, 60, 6);
}

}  // namespace
