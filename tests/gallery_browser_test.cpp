// A visit to the gallery browser: set-up, sort tabs, paging, load, view and
// the preview with its vote, cancel, Esc and the close request.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/current_garden.h"
#include "gallery_fixture.h"
#include "garden/garden_text.h"

namespace {

using gallerytest::FakeGallery;
using gallerytest::GalleryTest;
using gallerytest::kCancel;
using gallerytest::kLoad;
using gallerytest::kNext;
using gallerytest::kPrev;
using gallerytest::kPreviewCancel;
using gallerytest::kPreviewLoad;
using gallerytest::kView;
using gallerytest::Tab;
using gallerytest::Thumb;
using gallerytest::Vote;
using testsupport::FaultConnection;

std::string PageQuery(const std::string& target) { return target.substr(target.find('?') + 1); }
std::vector<std::string> Queries(const std::vector<std::string>& targets) {
  std::vector<std::string> out;
  for (const auto& t : targets) out.push_back(PageQuery(t));
  return out;
}
std::string Ping(const std::string& id) { return ogPopularity + "?id=" + id; }
std::string Sav(const std::string& id) { return "/files/" + id + ".sav"; }

class GalleryBrowserTest : public GalleryTest {
 protected:
  void SetUp() override {
    GalleryTest::SetUp();
    fake_.AddGardens(20);  // three pages
  }
  // Waits (a frame at a time) until the browser's selection is i (1-based).
  void WaitSelected(int i) {
    Then([this, i] { return gallery_->selected == i; });
  }
  void Select(int i) {
    Press(Thumb(i));
    WaitSelected(i + 1);
  }
  int MarkedTab() {
    for (int id = 1; id <= 5; ++id)
      if (gallery_->tabs->GetItem(id)->selected) return id;
    return 0;
  }
};

TEST_F(GalleryBrowserTest, EachVisitStartsWithALoadingFrameOnNewestPageOne) {
  Gallery(fake_.Host());
  std::vector<std::size_t> requestsAtFirstFrame;
  std::vector<int> markedAtFirstFrame;
  onFrame_ = [&](int frame, int) {
    if (frame != 0) return;
    requestsAtFirstFrame.push_back(fake_.PageTargets().size());
    markedAtFirstFrame.push_back(MarkedTab());
  };
  Press(Tab(2));
  Then([this] { return fake_.PageTargets().size() == 2; });
  Key(plat::kKeyEscape);
  const std::size_t firstVisitFrames = [&] {
    EXPECT_EQ(RunBrowser(), "");
    return frames_.size();
  }();
  Key(plat::kKeyEscape);
  EXPECT_EQ(RunBrowser(), "");

  // The first frame of each visit is a loading frame with an empty grid,
  // presented before the page is asked for.
  for (std::size_t first : {std::size_t{0}, firstVisitFrames}) {
    EXPECT_EQ(frames_[first].loading, 1);
    EXPECT_EQ(frames_[first].entries, 0u);
  }
  EXPECT_EQ(requestsAtFirstFrame, (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(markedAtFirstFrame, (std::vector<int>{1, 1}));
  // The first frame of the second visit shows the page line the first left.
  EXPECT_EQ(frames_[firstVisitFrames].page, 1);
  EXPECT_EQ(frames_[firstVisitFrames].pages, 3);
  EXPECT_EQ(Queries(fake_.PageTargets()),
            (std::vector<std::string>{"page=1&sort=date&rated=1&csum=0",
                                      "page=1&sort=popularity&rated=1&csum=0",
                                      "page=1&sort=date&rated=1&csum=0"}));
  // Thumbnails appear one by one under the loading texts.
  std::size_t grown = 0;
  for (std::size_t i = 1; i < 10; ++i) grown += frames_[i].loading && frames_[i].entries == i;
  EXPECT_EQ(grown, 9u);
  EXPECT_TRUE(gallery_->entries.empty());
  EXPECT_EQ(gallery_->menu, nullptr);
  EXPECT_EQ(gallery_->font, nullptr);
}

TEST_F(GalleryBrowserTest, SortTabsAskForTheirLists) {
  const std::string id = "05Mar2024093015abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
  const struct {
    const char* name;
    const char* stored;  // nullptr: no id stored
    std::vector<std::string> queries;
    int markedAfterTab5;
  } cases[] = {
      {"no player id",
       nullptr,
       {"page=1&sort=date&rated=1&csum=0", "page=1&sort=date&rated=1&csum=0",
        "page=1&sort=popularity&rated=1&csum=0", "page=1&sort=rating&rated=1&csum=0",
        "page=1&sort=date&rated=0&csum=0"},
       4},
      {"a player id",
       id.c_str(),
       {"page=1&sort=date&rated=1&csum=0", "page=1&sort=date&rated=1&csum=0",
        "page=1&sort=popularity&rated=1&csum=0", "page=1&sort=rating&rated=1&csum=0",
        "page=1&sort=date&rated=0&csum=0", "page=1&sort=date&rated=1&csum=" + id},
       5},
      {"an id that isn't one",
       "abc&csum=0",
       {"page=1&sort=date&rated=1&csum=0", "page=1&sort=date&rated=1&csum=0",
        "page=1&sort=popularity&rated=1&csum=0", "page=1&sort=rating&rated=1&csum=0",
        "page=1&sort=date&rated=0&csum=0"},
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGallery fake;
    fake.AddGardens(3);
    plat::DeleteFile(SettingsStorePath());
    if (c.stored) StorePlayerId(c.stored);
    Gallery(fake.Host());
    const int thumbsBefore = sound_.Count("thumb");
    int marked = -1;
    for (int tab = 1; tab <= 5; ++tab) {
      Press(Tab(tab));
      Then([&, tab] { return tab == 5 || gallery_->tabs->GetItem(tab)->selected == 1; });
    }
    Do([&] { marked = MarkedTab(); });
    Key(plat::kKeyEscape);
    EXPECT_EQ(RunBrowser(), "");
    EXPECT_EQ(Queries(fake.PageTargets()), c.queries);
    EXPECT_EQ(marked, c.markedAfterTab5);
    EXPECT_EQ(sound_.Count("thumb") - thumbsBefore, 5);  // one click sound a press
  }
}

TEST_F(GalleryBrowserTest, LeftPagesForwardAndRightBack) {
  Gallery(fake_.Host());
  Press(kPrev);  // disabled on page 1: nothing
  Key(plat::kKeyLeft);
  Key(plat::kKeyRight);
  Key(plat::kKeyRight);  // page 0 is asked for; page 1 stays
  Key(plat::kKeyLeft);
  Key(plat::kKeyLeft);
  Press(kNext);         // disabled on the last page
  Key(plat::kKeyLeft);  // page 4 of 3; page 3 stays
  Then([this] { return fake_.PageTargets().size() == 7; });
  Key(plat::kKeyEscape);
  EXPECT_EQ(RunBrowser(), "");
  std::vector<std::string> pages;
  for (const auto& q : Queries(fake_.PageTargets())) pages.push_back(q.substr(0, q.find('&')));
  EXPECT_EQ(pages, (std::vector<std::string>{"page=1", "page=2", "page=1", "page=0", "page=2",
                                             "page=3", "page=4"}));
  EXPECT_EQ(frames_.back().page, 3);
  EXPECT_EQ(frames_.back().entries, 2u);
  EXPECT_EQ(sound_.Count("thumb"), 6);  // one for each step by key
}

TEST_F(GalleryBrowserTest, AButtonAndAnArrowInOneFrame) {
  const struct {
    const char* name;
    int key;
    std::vector<std::string> pages;
    bool page2Shown;  // a normal frame on page 2
  } cases[] = {
      // Left waits for the next frame: forward twice, a frame apart.
      {"next and Left", plat::kKeyLeft, {"page=1", "page=2", "page=3"}, true},
      // Right is read in the same frame: forward and straight back.
      {"next and Right", plat::kKeyRight, {"page=1", "page=2", "page=1"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGallery fake;
    fake.AddGardens(20);
    Gallery(fake.Host());
    frames_.clear();
    const int key = c.key;
    Do([key] {
      testsupport::PushClick(kNext.x, kNext.y);
      testsupport::PushKeyTap(key);
    });
    Do([] { testsupport::PushMouseButton(plat::kMouseLeft, false); });
    Then([&] { return fake.PageTargets().size() == 3; });
    Key(plat::kKeyEscape);
    EXPECT_EQ(RunBrowser(), "");
    std::vector<std::string> pages;
    for (const auto& q : Queries(fake.PageTargets())) pages.push_back(q.substr(0, q.find('&')));
    EXPECT_EQ(pages, c.pages);
    bool page2 = false;
    for (const auto& f : frames_) page2 |= f.loading == 0 && f.page == 2;
    EXPECT_EQ(page2, c.page2Shown);
  }
}

TEST_F(GalleryBrowserTest, LoadAndViewNeedASelection) {
  Gallery(fake_.Host());
  Press(kLoad);
  Press(kView);
  Key(plat::kKeyEscape);
  EXPECT_EQ(RunBrowser(), "");
  EXPECT_TRUE(fake_.ActionTargets().empty());
  EXPECT_EQ(previewFrames_, 0);
}

TEST_F(GalleryBrowserTest, LoadPingsThenDownloadsAndLeavesWithTheGarden) {
  plat::WriteWholeFile(myDocsFolder + "/data/temp", std::string(500, 'x'));
  currentGarden->currentName = "Opened before";
  Gallery(fake_.Host());
  Select(4);
  Press(kLoad);
  EXPECT_EQ(RunBrowser(), "data/temp");
  EXPECT_EQ(fake_.ActionTargets(2), (std::vector<std::string>{Ping("5"), Sav("5")}));
  EXPECT_EQ(DownloadedFile(), fake_.gardenFile);  // none of the longer file left
  EXPECT_EQ(currentGarden->currentName, "");
  EXPECT_EQ(previewFrames_, 0);
  EXPECT_TRUE(gallery_->entries.empty());
  EXPECT_EQ(gallery_->selected, 0);
}

// The ping only counts the visit: a server that holds its answer doesn't
// hold the garden the player opens.
TEST_F(GalleryBrowserTest, AHeldPingDoesNotHoldTheGarden) {
  fake_.custom = [](FaultConnection& c, const std::string& target) {
    if (target.rfind(ogPopularity, 0) != 0) return false;
    c.Pause(20000);
    return true;
  };
  Gallery(fake_.Host());
  Select(4);
  Press(kLoad);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunBrowser(), "data/temp");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(DownloadedFile(), fake_.gardenFile);
  EXPECT_EQ(fake_.ActionTargets(2), (std::vector<std::string>{Ping("5"), Sav("5")}));
}

TEST_F(GalleryBrowserTest, AGardenThatDoesNotComeChangesNothing) {
  const std::string errorPage =
      gallerytest::HttpAnswer(404, "<html><body>No such garden</body></html>");
  // Past what the gallery takes in an upload.
  std::string manyObjects = "Many\r\ngfx/backgrounds/park\r\n0\r\n";
  for (std::size_t i = 0; i <= kGardenFileMaxObjects; ++i) manyObjects += "21?100?100\r\n";
  const std::string tooMany = gallerytest::HttpAnswer(200, manyObjects);
  const std::string tooBig = gallerytest::HttpAnswer(
      200, std::string(kGardenFileMaxBytes, 'B') + "\r\ngfx/backgrounds/park\r\n0\r\n");
  const struct {
    const char* name;
    bool unreachable;    // else the answer below
    std::string answer;  // to the garden file's request
    gallerytest::Point button;
    std::string fileAfter;
  } cases[] = {
      {"unreachable host, load", true, "", kLoad, "old garden"},
      {"error status, load", false, errorPage, kLoad, "old garden"},
      {"too many objects, load", false, tooMany, kLoad, "old garden"},
      {"too many bytes, load", false, tooBig, kLoad, "old garden"},
      // The view drops the old download before it asks for the new one.
      {"unreachable host, view", true, "", kView, "<none>"},
      {"error status, view", false, errorPage, kView, "<none>"},
      {"too many objects, view", false, tooMany, kView, "<none>"},
      {"too many bytes, view", false, tooBig, kView, "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGallery files;  // holds the entries' thumbnails and garden files
    files.custom = [&c](FaultConnection& conn, const std::string& target) {
      if (target.find(".sav") == std::string::npos) return false;
      conn.Send(c.answer);
      return true;
    };
    FakeGallery pages;
    pages.AddGardens(3);
    pages.custom = [&](FaultConnection& conn, const std::string& target) {
      if (target.rfind(ogDown, 0) != 0) return false;
      std::string body = "1\r\n";
      for (const auto& g : pages.gardens) body += pages.EntryLine(g, files.Host()) + "\r\n";
      conn.Send("HTTP/1.0 200 OK\r\n\r\n" + body);
      return true;
    };
    plat::WriteWholeFile(myDocsFolder + "/data/temp", "old garden");
    currentGarden->currentName = "Kept";
    Gallery(pages.Host());
    frames_.clear();
    Select(1);
    if (c.unreachable) Do([&] { files.Stop(); });
    Press(c.button);
    Press(c.button);  // a second press sends a second ping
    Do([] {});
    Key(plat::kKeyEscape);
    EXPECT_EQ(RunBrowser(), "");
    EXPECT_EQ(pages.ActionTargets(2), (std::vector<std::string>{Ping("2"), Ping("2")}));
    EXPECT_EQ(files.ActionTargets(c.unreachable ? 0 : 2).size(), c.unreachable ? 0u : 2u);
    EXPECT_EQ(DownloadedFile(), c.fileAfter);
    EXPECT_EQ(currentGarden->currentName, "Kept");
    EXPECT_EQ(previewFrames_, 0);
    for (const auto& f : frames_) EXPECT_EQ(f.error, 0);
    EXPECT_EQ(frames_.back().selected, 2);
  }
}

TEST_F(GalleryBrowserTest, DoubleClickViewsAndCancelComesBack) {
  Gallery(fake_.Host());
  std::string nameInPreview;
  Press(gallerytest::Thumb(2));
  Press(gallerytest::Thumb(2));  // 32 ms later: a double click
  PreviewDo([&] { nameInPreview = currentGarden->currentName; });
  PreviewDo([] { testsupport::PushKey(plat::kKeyEscape, true); });  // held: leaves the preview
  Do([] { testsupport::PushKey(plat::kKeyEscape, false); });
  Do([] {});
  Then([this] { return gallery_->selected == 3; });
  Key(plat::kKeyEscape);
  EXPECT_EQ(RunBrowser(), "");
  EXPECT_EQ(fake_.ActionTargets(2), (std::vector<std::string>{Ping("3"), Sav("3")}));
  EXPECT_GT(previewFrames_, 0);
  EXPECT_EQ(nameInPreview, "Downloaded");
  EXPECT_EQ(DownloadedFile(), fake_.gardenFile);
  EXPECT_TRUE(garden->objects.empty());
}

// A page that lists more entries than the grid has cells: View, which
// stands where a fourth row would, views the garden selected.
TEST_F(GalleryBrowserTest, ViewOnAPageOfTooManyEntriesViewsTheOneSelected) {
  fake_.custom = [this](FaultConnection& c, const std::string& target) {
    if (target.rfind(ogDown, 0) != 0) return false;
    std::string body = "2\r\n";
    for (int i = 0; i < 12; ++i) body += fake_.EntryLine(fake_.gardens[i], fake_.Host()) + "\r\n";
    c.Send("HTTP/1.0 200 OK\r\n\r\n" + body);
    return true;
  };
  Gallery(fake_.Host());
  Select(0);
  Press(kView);
  PreviewDo([] { testsupport::PushKey(plat::kKeyEscape, true); });  // held: leaves the preview
  Do([] { testsupport::PushKey(plat::kKeyEscape, false); });
  Do([] {});
  Key(plat::kKeyEscape);
  EXPECT_EQ(RunBrowser(), "");
  EXPECT_EQ(fake_.ActionTargets(2), (std::vector<std::string>{Ping("1"), Sav("1")}));
  EXPECT_GT(previewFrames_, 0);
}

TEST_F(GalleryBrowserTest, AClickBesideThePreviewButtonsFiresNoneLater) {
  Gallery(fake_.Host());
  Select(0);
  Press(kView);
  PreviewPress({500, 400});  // on the garden, where nothing reacts
  PreviewDo([] {});
  PreviewDo([] { testsupport::PushMouseMove(kPreviewCancel.x, kPreviewCancel.y); });
  PreviewDo([] {});
  bool stillOpen = false;
  PreviewDo([&] { stillOpen = true; });
  PreviewPress(kPreviewCancel);
  Key(plat::kKeyEscape);
  EXPECT_EQ(RunBrowser(), "");
  EXPECT_TRUE(stillOpen);
}

TEST_F(GalleryBrowserTest, PreviewSendsOneVoteWithItsIdAndValue) {
  Gallery(fake_.Host());
  Select(7);
  Press(kView);
  PreviewPress(Vote(4));
  PreviewPress(Vote(2));
  PreviewPress(Vote(5));
  PreviewPress(kPreviewLoad);
  EXPECT_EQ(RunBrowser(), "data/temp");
  EXPECT_EQ(fake_.ActionTargets(3),
            (std::vector<std::string>{Ping("8"), Sav("8"), ogRate + "?id=8&vote=4"}));
  EXPECT_EQ(currentGarden->currentName, "");

  // Another preview of the same garden takes one more vote.
  Gallery(fake_.Host());
  Select(7);
  Press(kView);
  PreviewPress(Vote(1));
  PreviewPress(kPreviewCancel);
  Key(plat::kKeyEscape);
  EXPECT_EQ(RunBrowser(), "");
  EXPECT_EQ(fake_.TargetsOf(ogRate),
            (std::vector<std::string>{ogRate + "?id=8&vote=4", ogRate + "?id=8&vote=1"}));
}

// Esc tapped within one frame: the preview reads it as held, the browser as
// a hit, and the preview's is not the browser's too.
TEST_F(GalleryBrowserTest, KeyTapsLeaveThePreviewAndThenTheBrowser) {
  Gallery(fake_.Host());
  Select(0);
  Press(kView);
  PreviewDo([] { testsupport::PushKeyTap(plat::kKeyEscape); });
  bool stayed = false;
  Do([] {});
  Do([&] { stayed = true; });
  Key(plat::kKeyEscape);
  EXPECT_EQ(RunBrowser(), "");
  EXPECT_EQ(previewFrames_, 1);
  EXPECT_TRUE(stayed);
}

// A key that goes down while the garden of a view comes: the preview takes
// Return as held at once; Esc gives the download up, and with it the view
// and the browser.
TEST_F(GalleryBrowserTest, AKeyPressedWhileTheGardenComes) {
  const struct {
    int key;
    int holdMs;  // the garden's answer waits this long after the key
    std::string result;
    std::string nameAfter;
    bool downloaded;
  } cases[] = {{plat::kKeyReturn, 0, "data/temp", "", true},
               {plat::kKeyEscape, 20000, "", "Before", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    FakeGallery fake;
    fake.AddGardens(3);
    fake.custom = [&c](FaultConnection& conn, const std::string& target) {
      if (target.find(".sav") == std::string::npos) return false;
      testsupport::PushKey(c.key, true);
      conn.Pause(c.holdMs);
      return false;
    };
    currentGarden->currentName = "Before";
    Gallery(fake.Host());
    previewFrames_ = 0;
    Select(0);
    Press(kView);
    Key(plat::kKeyEscape);
    EXPECT_EQ(RunBrowser(), c.result);
    EXPECT_EQ(previewFrames_, 0);
    EXPECT_EQ(fake.ActionTargets(2), (std::vector<std::string>{Ping("1"), Sav("1")}));
    EXPECT_EQ(currentGarden->currentName, c.nameAfter);
    EXPECT_EQ(DownloadedFile(), c.downloaded ? fake.gardenFile : "<none>");
    testsupport::PushKey(c.key, false);
    plat::PollEvents();
  }
}

TEST_F(GalleryBrowserTest, EscDuringAPageLoadStopsItAndStays) {
  // Two entries, then the server takes its time over the rest.
  fake_.custom = [this](FaultConnection& c, const std::string& target) {
    if (target.rfind(ogDown, 0) != 0) return false;
    std::string head = "HTTP/1.0 200 OK\r\n\r\n1\r\n";
    head += fake_.EntryLine(fake_.gardens[0], fake_.Host()) + "\r\n";
    head += fake_.EntryLine(fake_.gardens[1], fake_.Host()) + "\r\n";
    c.Send(head);
    if (c.Pause(10000)) c.Send(fake_.EntryLine(fake_.gardens[2], fake_.Host()) + "\r\n");
    return true;
  };
  Gallery(fake_.Host());
  bool escSent = false;
  onFrame_ = [&](int, int loading) {
    if (loading && !escSent && gallery_->entries.size() == 2) {
      testsupport::PushKeyTap(plat::kKeyEscape);
      escSent = true;
    }
  };
  const auto start = std::chrono::steady_clock::now();
  Do([] {});
  Key(plat::kKeyEscape);
  EXPECT_EQ(RunBrowser(), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_TRUE(escSent);
  // The browser went on showing the two entries, without an error.
  int normal = 0;
  for (const auto& f : frames_) {
    if (f.loading) continue;
    ++normal;
    EXPECT_EQ(f.entries, 2u);
    EXPECT_EQ(f.error, 0);
  }
  EXPECT_GE(normal, 2);
  fake_.Stop();
}

// A request the player waits on, its answer held by the server for 20 s,
// while Esc is tapped or the window is asked to close: Esc gives the request
// up as a failed one and leaves the screen it came from (a vote's preview,
// then the browser at another Esc), a close ends the game, both long before
// the answer could come.
TEST_F(GalleryBrowserTest, EscOrACloseDuringAHeldRequest) {
  enum class Via { kEntry, kLoad, kView, kVote };
  const struct {
    const char* name;
    std::string held;  // the request whose target starts so
    int linesFirst;    // of a page: body lines sent before the hold; -1 not even the header
    Via via;
    bool close;  // else Esc
    std::string result;
  } cases[] = {
      {"page, Esc", ogDown, -1, Via::kEntry, false, ""},
      {"page, close", ogDown, -1, Via::kEntry, true, "exit 0"},
      {"page count, Esc", ogDown, 0, Via::kEntry, false, ""},
      {"page entries, close", ogDown, 2, Via::kEntry, true, "exit 0"},
      {"thumbnail, Esc", "/files/2.jpg", -1, Via::kEntry, false, ""},
      {"thumbnail, close", "/files/2.jpg", -1, Via::kEntry, true, "exit 0"},
      {"garden to load, Esc", "/files/1.sav", -1, Via::kLoad, false, ""},
      {"garden to load, close", "/files/1.sav", -1, Via::kLoad, true, "exit 0"},
      {"garden to view, Esc", "/files/1.sav", -1, Via::kView, false, ""},
      {"vote, Esc", ogRate, -1, Via::kVote, false, ""},
      {"vote, close", ogRate, -1, Via::kVote, true, "exit 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeGallery fake;
    fake.AddGardens(3);
    std::string sent;
    if (c.linesFirst >= 0) sent = "HTTP/1.0 200 OK\r\n\r\n";
    for (int i = 0; i < c.linesFirst; ++i) {
      sent += (i == 0 ? "1" : fake.EntryLine(fake.gardens[i - 1], fake.Host())) + "\r\n";
    }
    fake.custom = [&c, sent](FaultConnection& conn, const std::string& target) {
      if (target.rfind(c.held, 0) != 0) return false;
      if (!sent.empty()) conn.Send(sent);
      if (c.close) {
        testsupport::PushQuit();
      } else {
        testsupport::PushKeyTap(plat::kKeyEscape);
      }
      conn.Pause(20000);
      return true;
    };
    plat::WriteWholeFile(myDocsFolder + "/data/temp", "old garden");
    Gallery(fake.Host());
    previewFrames_ = 0;
    if (c.via != Via::kEntry) Select(0);
    if (c.via == Via::kLoad) Press(kLoad);
    if (c.via == Via::kView || c.via == Via::kVote) Press(kView);
    if (c.via == Via::kVote) PreviewPress(Vote(3));
    Key(plat::kKeyEscape);  // the browser's, after a preview

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunBrowser(), c.result);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(fake.TargetsOf(c.held).empty());
    if (c.close) continue;
    if (c.via == Via::kEntry) {
      EXPECT_EQ(gallery_->error, 1);  // the connection error
    }
    if (c.via == Via::kLoad || c.via == Via::kView) {
      // Nothing is written of a garden given up; the view drops the old first.
      EXPECT_EQ(DownloadedFile(), c.via == Via::kLoad ? "old garden" : "<none>");
    }
    EXPECT_EQ(previewFrames_ > 0, c.via == Via::kVote);
  }
}

TEST_F(GalleryBrowserTest, CancelButtonLeavesWithNothing) {
  currentGarden->currentName = "Kept";
  Gallery(fake_.Host());
  Select(0);
  Press(kCancel);
  EXPECT_EQ(RunBrowser(), "");
  EXPECT_EQ(currentGarden->currentName, "Kept");
  EXPECT_TRUE(fake_.ActionTargets().empty());
}

TEST_F(GalleryBrowserTest, ACloseRequestEndsTheProgram) {
  for (bool inPreview : {false, true}) {
    SCOPED_TRACE(inPreview ? "preview" : "browser");
    Gallery(fake_.Host());
    Select(0);
    if (inPreview) {
      Press(kView);
      PreviewDo([] { testsupport::PushQuit(); });
    } else {
      Do([] { testsupport::PushQuit(); });
    }
    EXPECT_EQ(RunBrowser(), "exit 0");
    EXPECT_FALSE(gallery_->entries.empty());  // nothing was released first
  }
}

TEST_F(GalleryBrowserTest, OwnGardensBearTheBadge) {
  fake_.gardens = {{"1", "Mine", "P1"}, {"2", "No owner", ""}, {"3", "Theirs", "P2"}};
  const struct {
    const char* stored;  // nullptr: none
    std::vector<bool> badges;
  } cases[] = {{"P1", {true, false, false}}, {nullptr, {false, false, false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "no id");
    plat::DeleteFile(SettingsStorePath());
    if (c.stored) StorePlayerId(c.stored);
    Gallery(fake_.Host());
    std::vector<bool> badges;
    onFrame_ = [&](int, int loading) {
      if (loading || gallery_->entries.size() != 3 || !badges.empty()) return;
      for (int i = 0; i < 3; ++i) {
        // The badge's star, in the cell's bottom-right corner.
        const auto p =
            testsupport::ReadPixel(gallerytest::CellX(i) + 170, gallerytest::CellY(i) + 122);
        badges.push_back(p.r > 200 && p.g > 150 && p.b < 120);
      }
    };
    Do([] {});
    Key(plat::kKeyEscape);
    EXPECT_EQ(RunBrowser(), "");
    EXPECT_EQ(badges, c.badges);
  }
}

TEST_F(GalleryBrowserTest, OnlyTheSelectedThumbnailHasThePinkFrame) {
  fake_.gardens = {{"1", "One", "P1"}, {"2", "Two", "P1"}, {"3", "Three", "P1"}};
  Gallery(fake_.Host());
  std::vector<std::vector<bool>> pinks;  // per frame read: cell i pink, else blue
  auto readFrames = [&] {
    std::vector<bool> pink;
    for (int i = 0; i < 3; ++i) {
      // The middle of the frame's top edge.
      const auto p = testsupport::ReadPixel(gallerytest::CellX(i) + 96, gallerytest::CellY(i) - 2);
      const bool isPink = p.r > 200 && p.r > p.b;
      const bool isBlue = p.b > 180 && p.b > p.r + 60;
      EXPECT_NE(isPink, isBlue) << i;
      pink.push_back(isPink);
    }
    pinks.push_back(pink);
  };
  Do(readFrames);
  Press(gallerytest::Thumb(1));
  Then([this] { return gallery_->selected == 2; });
  Do(readFrames);
  Key(plat::kKeyEscape);
  EXPECT_EQ(RunBrowser(), "");
  EXPECT_EQ(pinks, (std::vector<std::vector<bool>>{{false, false, false}, {false, true, false}}));
}

}  // namespace
