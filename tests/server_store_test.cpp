// The gallery's store across restarts of the server.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "server_fixture.h"

namespace {

using namespace servertest;

TEST(ServerStore, RestartKeepsGardensPingsAndVotes) {
  const std::string dir = testsupport::MakeTempDir() + "gallery";
  std::string error;
  {
    // The first store lives only inside this block, so it is closed before the second Open reads
    // the same folder, and everything checked below must have come back from disk.
    auto store = gallery::SqliteStore::Open(dir, error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->Add({"Apple", "Ann", kPlayerId, GardenFile("Apple"), Thumbnail()}), 1);
    ASSERT_EQ(store->Add({"Birch", "Bob", kPlayerId, GardenFile("Birch"), Thumbnail()}), 2);
    // One ping on Birch and one vote of 4 on Apple, both from the same client address, which is
    // reused after the restart to check that the vote was remembered.
    ASSERT_EQ(store->Ping(2, "198.51.100.1"), gallery::Outcome::kDone);
    ASSERT_EQ(store->Vote(1, 4, "198.51.100.1"), gallery::Outcome::kDone);
  }

  auto store = gallery::SqliteStore::Open(dir, error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->Count(), 2);
  gallery::PageQuery query;
  // Under the popular order Birch, with its single ping, comes ahead of Apple, which has none;
  // entries[0] and entries[1] rely on that.
  query.sort = gallery::SortOrder::kPopular;
  const auto page = store->List(query);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->entries.size(), 2u);
  EXPECT_EQ(page->entries[0].name, "Birch");
  EXPECT_EQ(page->entries[0].pings, 1);
  EXPECT_EQ(page->entries[1].votes, 1);
  EXPECT_EQ(page->entries[1].voteSum, 4);
  EXPECT_EQ(store->ReadFile(1, gallery::GardenFile::kSave), GardenFile("Apple"));
  EXPECT_EQ(store->ReadFile(2, gallery::GardenFile::kThumbnail), Thumbnail());
  // Id 3 was never added before this point, so there is no file to read.
  EXPECT_EQ(store->ReadFile(3, gallery::GardenFile::kSave), std::nullopt);
  // A new garden after the restart takes a new id.
  EXPECT_EQ(store->Add({"Cedar", "Cy", kPlayerId, GardenFile("Cedar"), Thumbnail()}), 3);
  // The client that voted still has.
  EXPECT_EQ(store->Vote(1, 5, "198.51.100.1"), gallery::Outcome::kRepeated);
  // Same garden and vote, but from a new address, so it counts.
  EXPECT_EQ(store->Vote(1, 5, "198.51.100.2"), gallery::Outcome::kDone);
}

// Each client counts once per garden, and what is kept of them stays
// within its bounds however many come: past them the oldest are forgotten.
TEST(ServerStore, ClientsCountOncePerGardenWithinBounds) {
  const std::string dir = testsupport::MakeTempDir() + "gallery";
  std::string error;
  // The steps below show the bounds at work. Votes keep at most 3 client-garden pairs, and a
  // fourth pair drops the oldest. Pings keep spans of 2 pairs, and a third span drops the oldest
  // span.
  auto store = gallery::SqliteStore::Open(dir, error, {3, 4});
  ASSERT_TRUE(store) << error;
  ASSERT_TRUE(store->Add({"Apple", "Ann", kPlayerId, GardenFile("Apple"), Thumbnail()}));
  ASSERT_TRUE(store->Add({"Birch", "Bob", kPlayerId, GardenFile("Birch"), Thumbnail()}));
  using gallery::Outcome;
  struct Step {
    const char* what;
    std::function<Outcome()> run;
    Outcome outcome;
  };
  // Each maker captures the id and client by value and the store by reference, so the returned
  // closure runs later, at the loop. Every vote is a 5.
  auto vote = [&](std::int64_t id, const char* client) {
    return [&store, id, client] { return store->Vote(id, 5, client); };
  };
  auto ping = [&](std::int64_t id, const char* client) {
    return [&store, id, client] { return store->Ping(id, client); };
  };
  // Steps share one store and run in array order, so each outcome depends on those before it;
  // moving a row changes which pairs are forgotten.
  const Step steps[] = {
      {"a votes", vote(1, "a"), Outcome::kDone},
      {"a again", vote(1, "a"), Outcome::kRepeated},
      {"a on another garden", vote(2, "a"), Outcome::kDone},
      {"b", vote(1, "b"), Outcome::kDone},
      {"c, the fourth: a's first vote is forgotten", vote(1, "c"), Outcome::kDone},
      {"a again, counted", vote(1, "a"), Outcome::kDone},
      {"c again", vote(1, "c"), Outcome::kRepeated},
      {"an unknown garden", vote(3, "d"), Outcome::kUnknownGarden},
      {"a pings", ping(1, "a"), Outcome::kDone},
      {"a again", ping(1, "a"), Outcome::kRepeated},
      {"a on another garden", ping(2, "a"), Outcome::kDone},
      {"b: a span's half of the pairs is full, the next begins", ping(1, "b"), Outcome::kDone},
      {"a, from the span before", ping(1, "a"), Outcome::kRepeated},
      {"c fills the span's half", ping(1, "c"), Outcome::kDone},
      {"a again: the next span begins, the one of a's pings is forgotten", ping(1, "a"),
       Outcome::kDone},
      {"an unknown garden", ping(3, "d"), Outcome::kUnknownGarden},
      {"d, on a garden there is", ping(1, "d"), Outcome::kDone},
  };
  // The step's text is printed with any mismatch, so a failure names the step rather than an
  // index.
  for (const Step& step : steps) EXPECT_EQ(step.run(), step.outcome) << step.what;
  const auto page = store->List({});
  ASSERT_TRUE(page);
  ASSERT_EQ(page->entries.size(), 2u);
  // Apple's counted votes are a, b, c and a again, making 4. Its counted pings are a, b, c, a
  // again and d, making 5. Birch got one vote and one ping, both from a.
  EXPECT_EQ(page->entries[1].votes, 4);  // Apple
  EXPECT_EQ(page->entries[1].pings, 5);
  EXPECT_EQ(page->entries[0].votes, 1);
  EXPECT_EQ(page->entries[0].pings, 1);

  sqlite3* db = nullptr;
  // The database is opened directly, around the store, to count the kept voter rows. After the
  // last vote they are (b,1), (c,1) and (a,1), so the bound of 3 holds.
  ASSERT_EQ(sqlite3_open((dir + "/gallery.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM voters", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 3);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// The garden folder's file names.
std::set<std::string> GardenFiles(const std::string& dir) {
  // Only the top level of the gardens folder is read. A set makes the comparison ignore listing
  // order.
  std::set<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(dir + "/gardens")) {
    names.insert(f.path().filename());
  }
  return names;
}

TEST(ServerStore, AStartSweepsOnlyTheUploadsItLeftHalfStored) {
  const std::string dir = testsupport::MakeTempDir() + "gallery";
  std::string error;
  {
    auto store = gallery::SqliteStore::Open(dir, error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->Add({"Apple", "Ann", kPlayerId, GardenFile("Apple"), Thumbnail()}), 1);
  }
  const std::set<std::string> stored = GardenFiles(dir);
  // Stopped with an upload entered, one file written, one half: those go.
  const std::string cut = "0123456789abcdef0123456789abcdef";
  {
    // A row in pending with the cut name stands for an upload that was entered but never finished,
    // as the next Open will find it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/gallery.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, ("INSERT INTO pending VALUES ('" + cut + "')").c_str(), nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  // Files no row names and nothing entered, an hour old: not this server's
  // to delete.
  const std::vector<std::string> strangers = {"00000000000000000000000000000001.sav",
                                              "00000000000000000000000000000001.jpg", "notes.txt",
                                              "fedcba9876543210fedcba9876543210.sav"};
  // Both a whole file and a temporary-named one carry the cut name; the sweep must remove both.
  for (const std::string& name : {cut + ".sav", cut + ".jpg.tmp1234_0"}) {
    ASSERT_TRUE(plat::WriteWholeFile(dir + "/gardens/" + name, "half"));
  }
  for (const std::string& name : strangers) {
    ASSERT_TRUE(plat::WriteWholeFile(dir + "/gardens/" + name, "x"));
    // The strangers are an hour old, so being recent is not what keeps them; having no pending row
    // is.
    std::filesystem::last_write_time(
        dir + "/gardens/" + name,
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }

  auto store = gallery::SqliteStore::Open(dir, error);
  ASSERT_TRUE(store) << error;
  std::set<std::string> expected = stored;
  expected.insert(strangers.begin(), strangers.end());
  // The expected set is the stored files plus the strangers, so only the two cut files may vanish.
  EXPECT_EQ(GardenFiles(dir), expected);
  EXPECT_EQ(store->ReadFile(1, gallery::GardenFile::kSave), GardenFile("Apple"));
  // The next upload's files are its own.
  EXPECT_EQ(store->Add({"Birch", "Bob", kPlayerId, GardenFile("Birch"), Thumbnail()}), 2);
  // Birch adds exactly one .sav and one .jpg.
  EXPECT_EQ(GardenFiles(dir).size(), expected.size() + 2);
}

TEST(ServerStore, AMissingOrOlderDatabaseDeletesNoGardenFile) {
  const std::string dir = testsupport::MakeTempDir() + "gallery";
  const std::string backup = testsupport::MakeTempDir() + "gallery.db";
  std::string error;
  {
    auto store = gallery::SqliteStore::Open(dir, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Add({"Apple", "Ann", kPlayerId, GardenFile("Apple"), Thumbnail()}));
  }
  // The backup holds only Apple, while the folder goes on to hold all three gardens.
  std::filesystem::copy_file(dir + "/gallery.db", backup);
  {
    auto store = gallery::SqliteStore::Open(dir, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Add({"Birch", "Bob", kPlayerId, GardenFile("Birch"), Thumbnail()}));
    ASSERT_TRUE(store->Add({"Cedar", "Cy", kPlayerId, GardenFile("Cedar"), Thumbnail()}));
  }
  const std::set<std::string> files = GardenFiles(dir);
  // Three gardens with a save and a thumbnail each make 6 files.
  ASSERT_EQ(files.size(), 6u);
  // Every file is aged an hour, so none is spared for being new when the database no longer names
  // it.
  for (const std::string& name : files) {
    std::filesystem::last_write_time(
        dir + "/gardens/" + name,
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  struct Case {
    const char* what;
    std::function<void()> change;
    std::int64_t gardens;
  };
  // Both cases run on the same folder, one after the other. The first brings back the database
  // that knows one garden, and the second removes it so Open starts empty. The garden files must
  // stay the same throughout.
  const Case cases[] = {
      {"restored from the older backup",
       [&] {
         std::filesystem::copy_file(backup, dir + "/gallery.db",
                                    std::filesystem::copy_options::overwrite_existing);
       },
       1},
      {"gallery.db missing", [&] { std::filesystem::remove(dir + "/gallery.db"); }, 0},
  };
  for (const Case& c : cases) {
    c.change();
    auto store = gallery::SqliteStore::Open(dir, error);
    ASSERT_TRUE(store) << c.what << ": " << error;
    EXPECT_EQ(store->Count(), c.gardens) << c.what;
    EXPECT_EQ(GardenFiles(dir), files) << c.what;
  }
}

// Every list the page request can ask for walks an index in its order:
// none sorts the gardens for each request.
TEST(ServerStore, NoListSortsTheGardens) {
  const std::string dir = testsupport::MakeTempDir() + "gallery";
  std::string error;
  ASSERT_TRUE(gallery::SqliteStore::Open(dir, error)) << error;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/gallery.db").c_str(), &db), SQLITE_OK);
  // Three orders, each with and without the unrated filter and the owner filter, make 12 plans.
  for (auto sort : {gallery::SortOrder::kNewest, gallery::SortOrder::kPopular,
                    gallery::SortOrder::kBestRated}) {
    for (bool unrated : {false, true}) {
      for (bool own : {false, true}) {
        gallery::PageQuery query;
        query.sort = sort;
        query.unratedOnly = unrated;
        if (own) query.owner = kPlayerId;
        const std::string sql = "EXPLAIN QUERY PLAN " + gallery::SqliteStore::ListSql(query, false);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        std::string plan;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
          // Column 3 of EXPLAIN QUERY PLAN is the detail text. SQLite writes "USE TEMP B-TREE"
          // there when it must sort rows itself instead of reading them in index order.
          plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
          plan += "; ";
        }
        sqlite3_finalize(stmt);
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << sql << "\n" << plan;
      }
    }
  }
  sqlite3_close(db);
}

TEST(ServerStore, AFolderItCannotUseIsReported) {
  // A plain file where a folder is expected; Open must fail and say why.
  const std::string file = testsupport::MakeTempDir() + "plain-file";
  ASSERT_TRUE(plat::WriteWholeFile(file, "x"));
  std::string error;
  EXPECT_FALSE(gallery::SqliteStore::Open(file, error));
  EXPECT_FALSE(error.empty());
}

// A data folder on a disk of its own, 4 MiB of memory, that the test can fill.
struct ServerFullDiskTest : ServerFixture {
  std::string disk;

  void SetUp() override {
    ServerFixture::SetUp();
    // Mounting needs root, so the test is skipped otherwise, and disk stays empty for TearDown.
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    disk = testsupport::MakeTempDir() + "disk";
    ASSERT_TRUE(plat::CreateDirs(disk));
    // A 4 MiB tmpfs is small enough for Fill to exhaust quickly.
    ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m"), 0) << std::strerror(errno);
    // The server started later by Start keeps its gallery on the small disk.
    dataDir = disk + "/gallery";
  }
  void TearDown() override {
    ServerFixture::TearDown();
    // A lazy detach unmounts even if files there are still open. It is skipped when SetUp never
    // mounted.
    if (!disk.empty()) ::umount2(disk.c_str(), MNT_DETACH);
  }

  // Writes a file until the disk takes no more.
  void Fill() {
    // The filler stays on the disk after Fill; only the test's unlink frees the space.
    const int fd = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    // Writes stop once write returns 0 or -1, which happens when the disk is full.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
};

TEST_F(ServerFullDiskTest, AStartThatCantWriteServesTheGalleryReadOnly) {
  Start();
  ASSERT_EQ(Send(Upload()), 200);
  ASSERT_EQ(Get(std::string(gallery::kPingPath) + "?id=1").status, 200);
  // The page without the server's address, which changes with its port.
  auto page = [this] {
    std::string text = Page(1);
    return text.replace(text.find(Host()), Host().size(), "");
  };
  const std::string before = page();
  // Stopping before filling makes the next Start open the store on a disk with no room.
  Stop();
  Fill();

  Start();
  ASSERT_TRUE(store->ReadOnly());
  EXPECT_FALSE(store->ReadOnlyReason().empty());
  // The page, including the ping recorded earlier, must read the same while writes are refused.
  EXPECT_EQ(page(), before);
  EXPECT_EQ(Get(std::string(gallery::kFilesPath) + "1.jpg").body, Thumbnail());
  EXPECT_EQ(Get(std::string(gallery::kFilesPath) + "1.sav").body, Upload().save);
  // An upload, a ping and a vote each need a write, so each is answered 503 while read-only.
  EXPECT_EQ(Send(Upload()), 503);
  EXPECT_EQ(Get(std::string(gallery::kPingPath) + "?id=1").status, 503);
  EXPECT_EQ(Get(std::string(gallery::kRatePath) + "?id=1&vote=5").status, 503);
  Stop();

  // Room again: the next start writes.
  ASSERT_EQ(::unlink((disk + "/filler").c_str()), 0);
  // Once the filler is removed the same folder is writable again and keeps the earlier garden, so
  // there are two.
  Start();
  EXPECT_FALSE(store->ReadOnly());
  EXPECT_EQ(Send(Upload()), 200);
  EXPECT_EQ(Gardens(), 2);
}

// The disk fills while the server runs: the store's failures, one a
// request, are logged within the log's limit of 60 lines a minute.
TEST_F(ServerFullDiskTest, AFullDiskIsLoggedWithinTheLimit) {
  Start();
  ASSERT_EQ(Send(Upload()), 200);
  // The disk fills while the server is running, unlike the test above, so each write fails at
  // request time.
  Fill();
  testing::internal::CaptureStderr();
  int failed = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::string from = "127.0.0." + std::to_string(2 + i % 250);
    const std::string path = i % 2 ? gallery::kRatePath : gallery::kPingPath;
    // Only answers of 500 are counted as failed.
    failed += StatusOf(Exchange(Port(), "GET " + path + "?id=1&vote=5 HTTP/1.0\r\n\r\n", 5000,
                                from.c_str())) == 500;
  }
  const std::string log = testing::internal::GetCapturedStderr();
  // Nearly all 1000 requests must fail, so the log limit is tested against a real flood.
  EXPECT_GT(failed, 900);
  // At most 60 lines, each perhaps with a count of those held back before
  // it, and one more each second the flood takes.
  EXPECT_LT(std::count(log.begin(), log.end(), '\n'), 150) << log.substr(0, 2000);
}

}  // namespace
