// The gallery's store across restarts of the server.
#include <sqlite3.h>

#include <chrono>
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
    auto store = gallery::SqliteStore::Open(dir, error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->Add({"Apple", "Ann", kPlayerId, GardenFile("Apple"), Thumbnail()}), 1);
    ASSERT_EQ(store->Add({"Birch", "Bob", kPlayerId, GardenFile("Birch"), Thumbnail()}), 2);
    ASSERT_EQ(store->Ping(2), gallery::Outcome::kDone);
    ASSERT_EQ(store->Vote(1, 4), gallery::Outcome::kDone);
  }

  auto store = gallery::SqliteStore::Open(dir, error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->Count(), 2);
  gallery::PageQuery query;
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
  EXPECT_EQ(store->ReadFile(3, gallery::GardenFile::kSave), std::nullopt);
  // A new garden after the restart takes a new id.
  EXPECT_EQ(store->Add({"Cedar", "Cy", kPlayerId, GardenFile("Cedar"), Thumbnail()}), 3);
}

// The garden folder's file names.
std::set<std::string> GardenFiles(const std::string& dir) {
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
  for (const std::string& name : {cut + ".sav", cut + ".jpg.tmp1234_0"}) {
    ASSERT_TRUE(plat::WriteWholeFile(dir + "/gardens/" + name, "half"));
  }
  for (const std::string& name : strangers) {
    ASSERT_TRUE(plat::WriteWholeFile(dir + "/gardens/" + name, "x"));
    std::filesystem::last_write_time(
        dir + "/gardens/" + name,
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }

  auto store = gallery::SqliteStore::Open(dir, error);
  ASSERT_TRUE(store) << error;
  std::set<std::string> expected = stored;
  expected.insert(strangers.begin(), strangers.end());
  EXPECT_EQ(GardenFiles(dir), expected);
  EXPECT_EQ(store->ReadFile(1, gallery::GardenFile::kSave), GardenFile("Apple"));
  // The next upload's files are its own.
  EXPECT_EQ(store->Add({"Birch", "Bob", kPlayerId, GardenFile("Birch"), Thumbnail()}), 2);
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
  std::filesystem::copy_file(dir + "/gallery.db", backup);
  {
    auto store = gallery::SqliteStore::Open(dir, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Add({"Birch", "Bob", kPlayerId, GardenFile("Birch"), Thumbnail()}));
    ASSERT_TRUE(store->Add({"Cedar", "Cy", kPlayerId, GardenFile("Cedar"), Thumbnail()}));
  }
  const std::set<std::string> files = GardenFiles(dir);
  ASSERT_EQ(files.size(), 6u);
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

TEST(ServerStore, AFolderItCannotUseIsReported) {
  const std::string file = testsupport::MakeTempDir() + "plain-file";
  ASSERT_TRUE(plat::WriteWholeFile(file, "x"));
  std::string error;
  EXPECT_FALSE(gallery::SqliteStore::Open(file, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
