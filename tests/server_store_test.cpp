// The gallery's store across restarts of the server.
#include <chrono>
#include <filesystem>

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
  // A write the server never finished when it stopped.
  ASSERT_TRUE(plat::WriteWholeFile(dir + "/gardens/0123abcd.sav.tmp1234_0", "half"));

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
  EXPECT_FALSE(std::filesystem::exists(dir + "/gardens/0123abcd.sav.tmp1234_0"));
  // A new garden after the restart takes a new id.
  EXPECT_EQ(store->Add({"Cedar", "Cy", kPlayerId, GardenFile("Cedar"), Thumbnail()}), 3);
}

TEST(ServerStore, FilesNoGardenNamesAreSweptAtStart) {
  const std::string dir = testsupport::MakeTempDir() + "gallery";
  std::string error;
  {
    auto store = gallery::SqliteStore::Open(dir, error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->Add({"Apple", "Ann", kPlayerId, GardenFile("Apple"), Thumbnail()}), 1);
  }
  // Stopped between writing the files of an upload and its row: an hour
  // ago, and just now (another server may still be storing that one).
  const std::string old = dir + "/gardens/00000000000000000000000000000001";
  const std::string fresh = dir + "/gardens/00000000000000000000000000000002";
  for (const std::string& f : {old + ".sav", old + ".jpg", fresh + ".sav"}) {
    ASSERT_TRUE(plat::WriteWholeFile(f, "x"));
  }
  for (const std::string& f : {old + ".sav", old + ".jpg"}) {
    std::filesystem::last_write_time(
        f, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  auto store = gallery::SqliteStore::Open(dir, error);
  ASSERT_TRUE(store) << error;
  EXPECT_FALSE(std::filesystem::exists(old + ".sav"));
  EXPECT_FALSE(std::filesystem::exists(old + ".jpg"));
  EXPECT_TRUE(std::filesystem::exists(fresh + ".sav"));
  EXPECT_EQ(store->ReadFile(1, gallery::GardenFile::kSave), GardenFile("Apple"));
  EXPECT_EQ(store->ReadFile(1, gallery::GardenFile::kThumbnail), Thumbnail());
}

TEST(ServerStore, AFolderItCannotUseIsReported) {
  const std::string file = testsupport::MakeTempDir() + "plain-file";
  ASSERT_TRUE(plat::WriteWholeFile(file, "x"));
  std::string error;
  EXPECT_FALSE(gallery::SqliteStore::Open(file, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
