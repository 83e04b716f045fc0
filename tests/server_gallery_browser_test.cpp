// The gallery browser against the real gallery server, run in-process and
// seeded through its upload script: a dozen gardens of two players, some
// pinged, some voted.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/current_garden.h"
#include "gallery_fixture.h"
#include "server_fixture.h"

namespace {

using gallerytest::GalleryTest;
using gallerytest::Tab;
using gallerytest::Thumb;

const char kAlice[] = "14Dec2026090000aliceabcdefghijklmnopqrstuvwxyzabcdefghijk";
const char kBob[] = "14Dec2026091500bobbyabcdefghijklmnopqrstuvwxyzabcdefghijk";

class ServerGalleryBrowserTest : public GalleryTest {
 protected:
  void SetUp() override {
    GalleryTest::SetUp();
    std::string error;
    store_ = gallery::SqliteStore::Open(testsupport::MakeTempDir() + "gallery", error);
    ASSERT_TRUE(store_) << error;
    gallery::ServerConfig config;
    config.limits.uploadsPerMinute = 0;  // the seeds come from one address
    server_ = std::make_unique<gallery::GalleryServer>(*store_, config);
    ASSERT_TRUE(server_->Bind(error)) << error;
    serving_ = std::thread([this] { server_->Serve(); });
    host_ = "127.0.0.1:" + std::to_string(server_->Port());

    const char* layouts[] = {"wiocha", "plaza", "park", "hotdog", "plac", "market"};
    for (int i = 1; i <= 12; ++i) {
      servertest::Upload u;
      u.name = "Garden " + std::to_string(i);
      u.author = i % 2 ? "Alice" : "Bob";
      u.playerId = i % 2 ? kAlice : kBob;
      u.save = servertest::GardenFile(u.name, std::string("gfx/backgrounds/") + layouts[i % 6],
                                      std::to_string(i % 3), {"5?300?400", "21?100?200"});
      ASSERT_EQ(
          servertest::StatusOf(servertest::Exchange(server_->Port(), servertest::UploadBytes(u))),
          200);
    }
    // Each from a client of its own, as each counts once.
    for (int n = 0; n < 5; ++n) store_->Ping(3, "198.51.100." + std::to_string(n));
    for (int n = 0; n < 3; ++n) store_->Ping(7, "198.51.100." + std::to_string(n));
    store_->Vote(2, 5, "198.51.100.1");
    store_->Vote(2, 4, "198.51.100.2");
    store_->Vote(5, 3, "198.51.100.1");
  }
  void TearDown() override {
    server_->Stop();
    serving_.join();
    server_.reset();
    store_.reset();
    GalleryTest::TearDown();
  }

  gallery::GardenEntry Entry(std::int64_t id) {
    gallery::PageQuery q;
    q.page = 1;
    q.owner = id % 2 ? kAlice : kBob;  // six a player: one page
    const auto page = store_->List(q);
    if (!page) return {};
    for (const auto& e : page->entries)
      if (e.id == id) return e;
    return {};
  }
  // The game doesn't wait for a ping's answer, so its count may land a
  // moment after the screen has gone on: a few seconds at most are given.
  std::int64_t PingsOnceCounted(std::int64_t id, std::int64_t expected) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::int64_t pings = Entry(id).pings;
    while (pings < expected && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      pings = Entry(id).pings;
    }
    return pings;
  }
  // The names shown, in grid order.
  void Remember(std::vector<std::vector<std::string>>& seen) {
    Do([this, &seen] {
      std::vector<std::string> names;
      for (const auto& e : gallery_->entries) names.push_back(e->name);
      seen.push_back(names);
    });
  }
  // Waits until the grid's first name is name.
  void WaitFirst(const std::string& name) {
    Then([this, name] { return !gallery_->entries.empty() && gallery_->entries[0]->name == name; });
  }

  std::unique_ptr<gallery::SqliteStore> store_;
  std::unique_ptr<gallery::GalleryServer> server_;
  std::thread serving_;
  std::string host_;
};

std::vector<std::string> Names(std::initializer_list<int> ids) {
  std::vector<std::string> out;
  for (int id : ids) out.push_back("Garden " + std::to_string(id));
  return out;
}

TEST_F(ServerGalleryBrowserTest, BrowsesEveryListAndPage) {
  StorePlayerId(kAlice);
  Gallery(host_);
  std::vector<std::vector<std::string>> seen;
  WaitFirst("Garden 12");
  Remember(seen);
  Key(plat::kKeyLeft);
  WaitFirst("Garden 3");
  Remember(seen);
  Key(plat::kKeyRight);
  WaitFirst("Garden 12");
  for (int tab : {2, 3, 4, 5}) {
    Press(Tab(tab));
    Then([this, tab] { return gallery_->tabs->GetItem(tab)->selected == 1; });
    Do([] {});
    Remember(seen);
  }
  Key(plat::kKeyEscape);
  EXPECT_EQ(RunBrowser(), "");
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], Names({12, 11, 10, 9, 8, 7, 6, 5, 4}));
  EXPECT_EQ(seen[1], Names({3, 2, 1}));
  EXPECT_EQ(seen[2], Names({3, 7, 12, 11, 10, 9, 8, 6, 5}));  // pings, then newest
  EXPECT_EQ(seen[3], Names({2, 5, 12, 11, 10, 9, 8, 7, 6}));  // mean vote
  EXPECT_EQ(seen[4], Names({12, 11, 10, 9, 8, 7, 6, 4, 3}));  // no vote yet
  EXPECT_EQ(seen[5], Names({11, 9, 7, 5, 3, 1}));             // Alice's own
}

TEST_F(ServerGalleryBrowserTest, ViewRateAndLoad) {
  Gallery(host_);
  currentGarden->currentName = "Opened before";
  Press(Tab(3));  // best rated: garden 2 first, mean 4.5
  WaitFirst("Garden 2");
  Press(Thumb(0));
  Press(Thumb(0));  // a double click views
  std::string previewName;
  gallery::GardenEntry beforeVote;
  PreviewDo([&] {
    previewName = currentGarden->currentName;
    beforeVote = Entry(2);
  });
  PreviewPress(gallerytest::Vote(1));
  PreviewPress(gallerytest::Vote(5));  // no second vote
  PreviewPress(gallerytest::kPreviewLoad);
  EXPECT_EQ(RunBrowser(), "data/temp");

  EXPECT_EQ(previewName, "Garden 2");
  EXPECT_EQ(beforeVote.votes, 2);
  EXPECT_EQ(PingsOnceCounted(2, 1), 1);  // the view's ping
  const gallery::GardenEntry after = Entry(2);
  EXPECT_EQ(after.votes, 3);
  EXPECT_EQ(after.voteSum, 10);  // 5 + 4 + 1: the mean went from 4.5 to 3.3
  EXPECT_EQ(DownloadedFile(), store_->ReadFile(2, gallery::GardenFile::kSave));
  EXPECT_EQ(currentGarden->currentName, "");

  // The load button downloads the selected garden straight away.
  Gallery(host_);
  WaitFirst("Garden 12");
  Press(Thumb(4));
  Press(gallerytest::kLoad);
  EXPECT_EQ(RunBrowser(), "data/temp");
  EXPECT_EQ(DownloadedFile(), store_->ReadFile(8, gallery::GardenFile::kSave));
  EXPECT_EQ(PingsOnceCounted(8, 1), 1);
}

}  // namespace
