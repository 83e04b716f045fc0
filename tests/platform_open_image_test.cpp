// Pictures opened by their header: what is refused at once, and what the
// pixels are once decoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/gfx.h"
#include "support/screen.h"

namespace {

// Each case is written to the same path, which is deleted first, so the "missing" case finds no
// file and no earlier case's bytes linger; both a deferred and an immediate decode must return
// null, so the refusal happens when the file is opened.
TEST(OpenImage, RefusesAtOnceWhatIsNoPicture) {
  const std::string dir = testsupport::MakeTempDir();
  testsupport::WriteSolidPng(dir + "good.png", 4, 3, {10, 20, 30, 255});
  std::string png = plat::ReadWholeFile(dir + "good.png").value();
  std::string badCrc = png;
  // Offset 20 is 8 signature bytes, 4 length bytes, 4 type bytes and 4 width bytes in, so this
  // flips the low bit of the top byte of the height.
  badCrc[20] ^= 1;  // a size byte of the header, its check sum unchanged
  struct Case {
    const char* name;
    std::string bytes;  // none: no file at all
  } cases[] = {
      {"missing", ""},
      {"text", "not a picture at all, though long enough to hold a header"},
      {"png header damaged", badCrc},
      {"png signature alone", png.substr(0, 8)},
      {"jpeg start alone", std::string("\xFF\xD8\xFF", 3)},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "case.bin";
    plat::DeleteFile(path);
    if (!c.bytes.empty()) {
      ASSERT_TRUE(plat::WriteWholeFile(path, c.bytes));
    }
    EXPECT_EQ(plat::OpenImage(path, plat::kNoImageFlags, false), nullptr) << c.name;
    EXPECT_EQ(plat::OpenImage(path, plat::kNoImageFlags, true), nullptr) << c.name;
  }
}

// The picture opened by its header should match LoadImage in size, handle, pixels and solidity,
// whether it is decoded at once or only when first needed.
TEST(OpenImage, SizeFromTheHeaderAndPixelsAsLoadImageGivesThem) {
  const std::string dir = testsupport::MakeTempDir();
  std::vector<std::uint8_t> rgba = testsupport::SolidRgba(5, 2, {200, 0, 0, 255});
  // The alpha of pixel (0, 0) becomes 0, so Solid(0, 0, 0) is false for the PNG, while (1, 1)
  // stays solid.
  rgba[3] = 0;  // one transparent pixel
  testsupport::WritePng(dir + "p.png", 5, 2, rgba);
  plat::Pixmap pm;
  pm.width = 6;
  pm.height = 4;
  pm.rgba = testsupport::SolidRgba(6, 4, {0, 0, 0, 255});  // black: masked away
  ASSERT_TRUE(plat::SavePixmapJPEG(pm, dir + "j.jpg", 90));
  for (bool now : {false, true}) {
    for (const char* name : {"p.png", "j.jpg"}) {
      SCOPED_TRACE(std::string(name) + (now ? ", decoded at once" : ", decoded when needed"));
      const std::string path = dir + name;
      plat::ImageRef lazy = plat::OpenImage(path, plat::kMasked, now);
      plat::ImageRef loaded = plat::LoadImage(path, plat::kMasked);
      ASSERT_NE(lazy, nullptr);
      ASSERT_NE(loaded, nullptr);
      EXPECT_EQ(lazy->Width(), loaded->Width());
      EXPECT_EQ(lazy->Height(), loaded->Height());
      lazy->MidHandle();
      // MidHandle needs the size from the header: for the 5x2 PNG the handle is 2.5, and for the
      // 6x4 JPEG it is 3.0.
      EXPECT_EQ(lazy->HandleX(), loaded->Width() / 2.0f);
      EXPECT_EQ(lazy->FramePixels(0).rgba, loaded->FramePixels(0).rgba);
      EXPECT_EQ(lazy->Solid(0, 0, 0), loaded->Solid(0, 0, 0));
      EXPECT_EQ(lazy->Solid(0, 1, 1), loaded->Solid(0, 1, 1));
    }
  }
}

TEST(OpenImage, ABodyThatDoesNotDecodeHoldsNothing) {
  const std::string dir = testsupport::MakeTempDir();
  testsupport::WriteSolidPng(dir + "full.png", 64, 64, {10, 200, 30, 255});
  const std::string png = plat::ReadWholeFile(dir + "full.png").value();
  // 40 bytes hold the 8-byte signature and the 25-byte IHDR chunk but no image data, so the header
  // opens while the body cannot decode.
  ASSERT_TRUE(plat::WriteWholeFile(dir + "cut.png", png.substr(0, 40)));
  plat::ImageRef cut = plat::OpenImage(dir + "cut.png", plat::kNoImageFlags, false);
  ASSERT_NE(cut, nullptr);  // the header is whole
  EXPECT_EQ(cut->Width(), 64);
  EXPECT_FALSE(cut->Solid(0, 10, 10));
  EXPECT_TRUE(cut->FramePixels(0).rgba.empty());
}

class OpenImageScreen : public testsupport::ScreenTest {};

// With the handle at (20, 15), drawing at (100, 100) puts the top-left corner at (80, 85), so (81,
// 86) is orange and (79, 86) shows the clear colour.
TEST_F(OpenImageScreen, DrawsLikeALoadedPictureAndACutOneDrawsNothing) {
  const std::string dir = testsupport::MakeTempDir();
  testsupport::WriteSolidPng(dir + "a.png", 40, 30, {250, 120, 0, 255});
  const std::string png = plat::ReadWholeFile(dir + "a.png").value();
  ASSERT_TRUE(plat::WriteWholeFile(dir + "cut.png", png.substr(0, 40)));
  plat::SetClsColor(0, 0, 90);
  plat::Cls();
  plat::ImageRef a = plat::OpenImage(dir + "a.png", plat::kAutoImageFlags, false);
  a->SetHandle(20, 15);
  plat::DrawImage(a, 100, 100);
  plat::DrawImage(plat::OpenImage(dir + "cut.png", plat::kAutoImageFlags, true), 300, 300);
  EXPECT_TRUE(testsupport::PixelNear(81, 86, {250, 120, 0}, 0));
  EXPECT_TRUE(testsupport::PixelNear(79, 86, {0, 0, 90}, 0));
  EXPECT_TRUE(testsupport::PixelNear(310, 310, {0, 0, 90}, 0));
  // Restores the black clear colour so later screen tests start from the same background.
  plat::SetClsColor(0, 0, 0);
}

}  // namespace
