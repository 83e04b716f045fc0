// The game's own upload, SendSave, into the gallery server: what the player
// sends is what the gallery keeps, and a garden the server refuses doesn't
// count as sent.
#include "common/globals.h"
#include "gallery/upload.h"
#include "server/upload_check.h"
#include "server_fixture.h"

namespace {

using namespace servertest;

struct ServerSendSaveTest : ServerFixture {
  std::string savedDocs;
  std::string savedReferer;

  void SetUp() override {
    ServerFixture::SetUp();
    savedDocs = myDocsFolder;
    savedReferer = ogReferer;
    ogReferer = kReferer;
    myDocsFolder = testsupport::MakeTempDir() + "Floravia";
    ASSERT_TRUE(plat::CreateDirs(myDocsFolder + "/data"));
    Start();
  }
  void TearDown() override {
    ServerFixture::TearDown();
    myDocsFolder = savedDocs;
    ogReferer = savedReferer;
  }

  // A saved garden as the editor leaves it: base.png and base.sav.
  static void WriteSavedGarden(const std::string& base, const std::string& text) {
    testsupport::WriteSolidPng(myDocsFolder + "/" + base + ".png", 256, 192, {40, 160, 60, 255});
    ASSERT_TRUE(plat::WriteWholeFile(myDocsFolder + "/" + base + ".sav", text));
  }
};

TEST_F(ServerSendSaveTest, WhatArrivesIsWhatWasSent) {
  const std::string garden = GardenFile("Rose corner", "gfx/backgrounds/hotdog", "0",
                                        {"6?512?300", "1100?40?700", "33?900?120"});
  WriteSavedGarden("data/save1", garden);
  // The gallery setting as host:port: the upload connects there.
  ASSERT_EQ(SendSave("Rose corner", "Ann", "data/save1.sav", Host(), ogSend, 80), 1);

  gallery::PageQuery query;
  const auto page = store->List(query);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->entries.size(), 1u);
  const gallery::GardenEntry& got = page->entries[0];
  EXPECT_EQ(got.name, "Rose corner");
  EXPECT_EQ(got.author, "Ann");
  EXPECT_EQ(got.owner, PlayerId());
  EXPECT_EQ(got.owner.size(), 55u);
  EXPECT_EQ(store->ReadFile(got.id, gallery::GardenFile::kSave), garden);
  const std::string thumb =
      store->ReadFile(got.id, gallery::GardenFile::kThumbnail).value_or(std::string());
  EXPECT_EQ(thumb, plat::ReadWholeFile(myDocsFolder + "/data/temp.jpg"));
  EXPECT_TRUE(gallery::IsThumbnailJpeg(thumb));
  const auto picture = plat::LoadPixmapFromMemory(thumb);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 192);
  EXPECT_EQ(picture->height, 144);

  // And the player's own list finds it under the id that went with it.
  EXPECT_EQ(Lines(Page(1, "date", "1", PlayerId())).size(), 2u);
}

TEST_F(ServerSendSaveTest, ARefusedGardenIsNotSent) {
  for (const std::string& text :
       {GardenFile("Moon", "gfx/backgrounds/moon"), std::string("Rose\r\n2\r\n12 100 200\r\n")}) {
    WriteSavedGarden("data/save2", text);
    EXPECT_EQ(SendSave("Moon", "Ann", "data/save2.sav", Host(), ogSend, 80), 0);
  }
  WriteSavedGarden("data/save3", GardenFile("Moon"));
  EXPECT_EQ(SendSave("Moon & stars", "Ann", "data/save3.sav", Host(), ogSend, 80), 0);
  EXPECT_EQ(Gardens(), 0);
}

}  // namespace
