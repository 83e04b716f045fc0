// Files decoded ahead give the loads exactly what decoding them then would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ogg_writer.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/prefetch.h"
#include "support/screen.h"

namespace {

TEST(Prefetch, LoadsFindTheSamePicturesSoundsAndFailures) {
  const std::string dir = testsupport::MakeTempDir();
  std::vector<std::uint8_t> px = testsupport::SolidRgba(30, 20, {0, 0, 0, 255});
  px[4] = 250;  // one pixel not black: masking keeps it
  testsupport::WritePng(dir + "p.png", 30, 20, px, false);
  testsupport::WritePng(dir + "sheet.png", 30, 20, px, false);
  ASSERT_TRUE(plat::WriteWholeFile(dir + "bad.png", "not a picture"));
  ASSERT_TRUE(oggwriter::WriteSineOgg(dir + "s.ogg", 440, 0.5, 0.1, 1, 22050));
  ASSERT_TRUE(plat::WriteWholeFile(dir + "bad.ogg", "not a sound"));

  // Decoded now, each load afterwards; the same files loaded again are
  // decoded by the load itself.
  plat::PrefetchFiles({dir + "p.png", dir + "sheet.png", dir + "bad.png", dir + "missing.png",
                       dir + "s.ogg", dir + "bad.ogg"});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "decoded ahead" : "decoded by the load");
    plat::ImageRef p = plat::LoadImage(dir + "p.png", plat::kMasked);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Solid(0, 1, 0));
    EXPECT_FALSE(p->Solid(0, 0, 0));
    EXPECT_EQ(p->FramePixels(0).width, 30);
    plat::ImageRef cells = plat::LoadAnimImage(dir + "sheet.png", 15, 10, 0, 4, plat::kMasked);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->Frames(), 4);
    EXPECT_TRUE(cells->Solid(0, 1, 0));
    EXPECT_EQ(plat::LoadImage(dir + "bad.png"), nullptr);
    EXPECT_EQ(plat::LoadImage(dir + "missing.png"), nullptr);
    plat::SoundRef s = plat::LoadSound(dir + "s.ogg", false);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->Looping());
    EXPECT_EQ(plat::LoadSound(dir + "bad.ogg", false), nullptr);
  }
  // A sound decoded ahead to play once still loads as a loop when asked so.
  plat::PrefetchFiles({dir + "s.ogg"});
  plat::SoundRef loop = plat::LoadSound(dir + "s.ogg", true);
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->Looping());
  plat::ShutdownAudio();
}

}  // namespace
