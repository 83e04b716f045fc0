// Pixels without a display: decoding, saving, resizing, collisions.
#include <gtest/gtest.h>
#include <zlib.h>

// jpeglib.h needs size_t and FILE first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "support/fault_server.h"
#include "support/peak_memory.h"
#include "support/screen.h"
#include "support/test_jpeg.h"

namespace {

using namespace std::string_literals;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

plat::Pixmap Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                   std::uint8_t a = 255) {
  plat::Pixmap pm;
  pm.width = w;
  pm.height = h;
  pm.hasAlpha = a != 255;
  for (int i = 0; i < w * h; ++i) pm.rgba.insert(pm.rgba.end(), {r, g, b, a});
  return pm;
}

const std::string& Dir() {
  static const std::string dir = testsupport::MakeTempDir();
  return dir;
}

TEST(Pixmaps, PngAndJpegRoundTripAndAreToldApartByContent) {
  plat::Pixmap pm = Solid(16, 8, 200, 100, 50);
  const std::string png = Dir() + "pm.png", jpg = Dir() + "pm.png.jpg";
  ASSERT_TRUE(plat::SavePixmapPNG(pm, png, 5));
  ASSERT_TRUE(plat::SavePixmapJPEG(pm, jpg, 75));

  plat::PixmapRef a = plat::LoadPixmap(png);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->width, 16);
  EXPECT_EQ(a->height, 8);
  EXPECT_FALSE(a->hasAlpha);
  EXPECT_EQ(a->rgba, pm.rgba);

  // A JPEG is read by its bytes whatever the name says.
  std::string bytes = ReadAll(jpg);
  plat::PixmapRef b = plat::LoadPixmapFromMemory(bytes);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->width, 16);
  EXPECT_NEAR(b->At(5, 5)[0], 200, 4);
  EXPECT_NEAR(b->At(5, 5)[1], 100, 4);
  EXPECT_NEAR(b->At(5, 5)[2], 50, 4);
  EXPECT_EQ(b->At(5, 5)[3], 255);
  // Baseline (SOF0) with three components.
  size_t sof = bytes.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  EXPECT_EQ(static_cast<unsigned char>(bytes[sof + 9]), 3);

  plat::ImageRef img = plat::LoadImageFromMemory(ReadAll(png));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Width(), 16);
}

TEST(Pixmaps, PngAlphaSurvivesSaving) {
  plat::Pixmap pm = Solid(3, 3, 10, 20, 30, 77);
  ASSERT_TRUE(plat::SavePixmapPNG(pm, Dir() + "alpha.png", 9));
  plat::PixmapRef back = plat::LoadPixmap(Dir() + "alpha.png");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->hasAlpha);
  EXPECT_EQ(back->At(1, 1)[3], 77);
}

TEST(Pixmaps, CorruptOrHugePicturesGiveNothing) {
  plat::Pixmap pm = Solid(32, 32, 1, 2, 3);
  ASSERT_TRUE(plat::SavePixmapPNG(pm, Dir() + "ok.png", 5));
  ASSERT_TRUE(plat::SavePixmapJPEG(pm, Dir() + "ok.jpg", 75));
  const std::string png = ReadAll(Dir() + "ok.png"), jpg = ReadAll(Dir() + "ok.jpg");

  std::string pngBadData = png;
  pngBadData[pngBadData.size() / 2] ^= 0x55;  // CRC no longer matches
  std::string jpgGarbage = jpg.substr(0, 200) + std::string(400, '\x13');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a picture", "hello, garden"},
      {"png signature only", png.substr(0, 8)},
      {"png cut short", png.substr(0, png.size() / 2)},
      {"png damaged", pngBadData},
      {"jpeg markers only", jpg.substr(0, 4)},
      {"jpeg cut in the header", jpg.substr(0, 100)},
      {"jpeg garbage scan", jpgGarbage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(plat::LoadPixmapFromMemory(c.bytes));
    EXPECT_FALSE(plat::LoadImageFromMemory(c.bytes));
  }

  // More than 8192 a side is refused; 8192 itself is fine.
  for (int w : {8192, 8193}) {
    SCOPED_TRACE(w);
    plat::Pixmap wide = Solid(w, 1, 9, 9, 9);
    ASSERT_TRUE(plat::SavePixmapPNG(wide, Dir() + "wide.png", 1));
    ASSERT_TRUE(plat::SavePixmapJPEG(wide, Dir() + "wide.jpg", 50));
    EXPECT_EQ(static_cast<bool>(plat::LoadPixmap(Dir() + "wide.png")), w == 8192);
    EXPECT_EQ(static_cast<bool>(plat::LoadPixmap(Dir() + "wide.jpg")), w == 8192);
  }
}

// Hostile pictures --------------------------------------------------------

std::string PngChunk(const std::string& type, const std::string& data) {
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const std::string body = type + data;
  const auto crc =
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return be32(static_cast<std::uint32_t>(data.size())) + body +
         be32(static_cast<std::uint32_t>(crc));
}

// A saved PNG with a chunk put right after its header.
std::string PngWithChunk(const std::string& chunk) {
  plat::Pixmap pm = Solid(2, 2, 10, 20, 30);
  EXPECT_TRUE(plat::SavePixmapPNG(pm, Dir() + "base.png", 5));
  std::string png = ReadAll(Dir() + "base.png");
  return png.insert(8 + 25, chunk);  // signature, IHDR
}

// A few bytes claiming a chunk of a gigabyte: libpng used to allocate (and
// clear) that much before it found the file cut short.
TEST(HostilePictures, HugeDeclaredChunksAllocateNothing) {
  const std::string png = PngWithChunk(PngChunk("tEXt", "Comment\0fine"s));
  EXPECT_TRUE(plat::LoadPixmapFromMemory(png)) << "text chunks are skipped, not refused";

  for (const char* type : {"zTXt", "tEXt", "iTXt", "sPLT", "eXIf", "abCd"}) {
    SCOPED_TRACE(type);
    const std::string head = png.substr(0, 8 + 25);
    const std::string hostile = head + "\x3F\xFF\xFF\xFF"s + type + "k\0\0x"s;
    plat::PixmapRef pm;
    const long grown = testsupport::PeakGrowthKb([&] { pm = plat::LoadPixmapFromMemory(hostile); });
    EXPECT_FALSE(pm);
    EXPECT_LT(grown, 64 * 1024);
  }
}

// A grey 8x8 JPEG: baseline (scans 0), libjpeg's usual progressive script
// (scans -1), or the first `scans` scans of one scan per coefficient and bit
// (694 in all; any start of it is a valid file).
std::string GreyJpeg(int scans) {
  std::vector<jpeg_scan_info> script;
  return testsupport::EncodeJpeg(
      8, 8, 1, JCS_GRAYSCALE, [](int x, int y, int) { return x * 30 + y; },
      [&](jpeg_compress_struct& cinfo) {
        if (scans < 0) jpeg_simple_progression(&cinfo);
        if (scans <= 0) return;
        script.push_back({1, {0}, 0, 0, 0, 0});
        for (int k = 1; k < 64; ++k) {
          script.push_back({1, {0}, k, k, 0, 10});
          for (int ah = 10; ah > 0; --ah) script.push_back({1, {0}, k, k, ah, ah - 1});
        }
        cinfo.scan_info = script.data();
        cinfo.num_scans = scans;
      });
}

// A comment segment right after the start marker, its bytes all scan markers:
// they are the comment's, not scans.
std::string WithMarkerComment(const std::string& jpg, int markers) {
  std::string body;
  for (int i = 0; i < markers; ++i) body += "\xFF\xDA";
  const size_t len = body.size() + 2;
  std::string seg = "\xFF\xFE";
  seg += static_cast<char>(len >> 8);
  seg += static_cast<char>(len & 0xFF);
  return jpg.substr(0, 2) + seg + body + jpg.substr(2);
}

// Each scan walks the whole picture again: thousands of them stall the
// decoder, and on the biggest pictures a few dozen already cost.
TEST(HostilePictures, ProgressiveJpegsHaveAScanLimit) {
  const struct {
    const char* name;
    std::string jpg;
    bool decoded;
  } cases[] = {
      {"baseline", GreyJpeg(0), true},
      {"progressive", GreyJpeg(-1), true},
      {"progressive colour", testsupport::ProgressiveJpeg(64, 48, true, true), true},
      {"100 scans", GreyJpeg(100), true},
      {"101 scans", GreyJpeg(101), false},
      {"694 scans", GreyJpeg(694), false},
      {"10,000 scans", testsupport::WithRepeatedScan(GreyJpeg(-1), 10000), false},
      {"scan markers inside a comment", WithMarkerComment(GreyJpeg(-1), 500), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<bool>(plat::LoadPixmapFromMemory(c.jpg)), c.decoded);
    EXPECT_EQ(static_cast<bool>(plat::LoadNetworkPixmap(c.jpg)), c.decoded);
  }
  // 32 Mpx, as big as a local picture may be: 80 scans walk more blocks than
  // allowed, though fewer scans than the limit.
  const std::string big =
      testsupport::WithRepeatedScan(testsupport::ProgressiveJpeg(8192, 4096, false), 80);
  EXPECT_FALSE(plat::LoadPixmapFromMemory(big));
}

TEST(HostilePictures, NetworkPicturesAreHeldToAThumbnailSize) {
  constexpr int kAny = plat::kNetworkPictureMaxSide;
  const struct {
    int w, h;
    int maxW, maxH;  // what the caller takes
    bool fromNetwork;
  } cases[] = {
      {1024, 1024, kAny, kAny, true}, {1025, 1, kAny, kAny, false}, {1, 1025, kAny, kAny, false},
      {1025, 1, 2000, 2000, false},  // never past the network's own limit
      {192, 144, 192, 144, true},     {193, 144, 192, 144, false},  {192, 145, 192, 144, false},
      {1024, 1024, 192, 144, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH);
    plat::Pixmap pm = Solid(c.w, c.h, 9, 9, 9);
    ASSERT_TRUE(plat::SavePixmapPNG(pm, Dir() + "net.png", 1));
    ASSERT_TRUE(plat::SavePixmapJPEG(pm, Dir() + "net.jpg", 50));
    for (const char* file : {"net.png", "net.jpg"}) {
      const std::string bytes = ReadAll(Dir() + file);
      EXPECT_EQ(static_cast<bool>(plat::LoadNetworkPixmap(bytes, c.maxW, c.maxH)), c.fromNetwork)
          << file;
      EXPECT_EQ(
          static_cast<bool>(plat::LoadNetworkImage(bytes, plat::kAutoImageFlags, c.maxW, c.maxH)),
          c.fromNetwork)
          << file;
      EXPECT_TRUE(plat::LoadPixmapFromMemory(bytes)) << file;  // the game's own files
    }
  }
}

// A w x h PNG of one colour (red 40) whose zlib stream goes on past its
// rows with `tailMiB` MiB of zeros, some 1 KiB each, and never ends: the
// rows are whole, what follows them takes seconds to inflate.
std::string PngWithLongStream(int w, int h, bool interlaced, int tailMiB) {
  static constexpr std::uint8_t kPixel[4] = {40, 160, 60, 255};
  std::string raw;  // the filtered rows, pass by pass when interlaced
  const auto addRows = [&](int rowW, int rows) {
    for (int y = 0; y < rows && rowW > 0; ++y) {
      raw += '\0';  // no filter
      for (int x = 0; x < rowW; ++x) raw.append(reinterpret_cast<const char*>(kPixel), 4);
    }
  };
  if (interlaced) {
    static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : kPass) {
      addRows((w - p[0] + p[2] - 1) / p[2], (h - p[1] + p[3] - 1) / p[3]);
    }
  } else {
    addRows(w, h);
  }
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  // Each piece ends on a full flush: byte-aligned and free of references
  // back, so the zeros' piece may be repeated as it is.
  const auto compress = [&z](const std::string& in) {
    std::string out(deflateBound(&z, in.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  std::string stream = compress(raw);
  const std::string zeros = compress(std::string(std::size_t{1} << 20, '\0'));
  deflateEnd(&z);
  for (int i = 0; i < tailMiB; ++i) stream += zeros;

  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  const std::string header = be32(static_cast<std::uint32_t>(w)) +
                             be32(static_cast<std::uint32_t>(h)) + "\x08\x06\x00\x00"s +
                             (interlaced ? "\x01"s : "\x00"s);
  return "\x89PNG\r\n\x1a\n"s + PngChunk("IHDR", header) + PngChunk("IDAT", stream) +
         PngChunk("IEND", "");
}

// Decoding ends with the picture's last row: nothing after it is inflated
// or read, however long it goes on.
TEST(HostilePictures, DecodingStopsAtTheLastRow) {
  const std::string jpg = GreyJpeg(0);
  const std::size_t scan = jpg.rfind("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  const struct {
    const char* name;
    std::string bytes;
    int w, h;
    int lastRed;  // of the last pixel
  } cases[] = {
      {"a PNG whose stream goes on for 4 GiB", PngWithLongStream(192, 144, false, 4096), 192, 144,
       40},
      {"an interlaced one", PngWithLongStream(192, 144, true, 4096), 192, 144, 40},
      {"a PNG of one row", PngWithLongStream(7, 1, false, 1024), 7, 1, 40},
      // A second scan where a baseline JPEG ends.
      {"a JPEG going on past its scan", jpg.substr(0, jpg.size() - 2) + jpg.substr(scan), 8, 8,
       7 * 30 + 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool network : {false, true}) {
      const auto start = std::chrono::steady_clock::now();
      plat::PixmapRef pm = network ? plat::LoadNetworkPixmap(c.bytes, 192, 144)
                                   : plat::LoadPixmapFromMemory(c.bytes);
      // Inflating the whole stream takes seconds.
      EXPECT_LT(testsupport::SecondsSince(start), 2.0);
      ASSERT_TRUE(pm) << network;
      EXPECT_EQ(pm->width, c.w);
      EXPECT_EQ(pm->height, c.h);
      EXPECT_NEAR(pm->At(c.w - 1, c.h - 1)[0], c.lastRed, 4);
    }
  }
}

TEST(Pixmaps, ResizeIsBilinear) {
  plat::Pixmap pm = Solid(2, 1, 0, 0, 0);
  pm.At(1, 0)[0] = 255;
  plat::PixmapRef big = plat::ResizePixmap(pm, 4, 1);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->width, 4);
  EXPECT_EQ(big->At(0, 0)[0], 0);
  EXPECT_NEAR(big->At(1, 0)[0], 64, 1);
  EXPECT_NEAR(big->At(2, 0)[0], 191, 1);
  EXPECT_EQ(big->At(3, 0)[0], 255);
  plat::PixmapRef small = plat::ResizePixmap(Solid(256, 192, 40, 50, 60), 192, 144);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->At(100, 100)[1], 50);
  EXPECT_FALSE(plat::ResizePixmap(pm, 0, 5));
}

TEST(Pixmaps, GrabNeedsADisplay) { EXPECT_FALSE(plat::GrabPixmap(0, 0, 10, 10)); }

// Collisions -----------------------------------------------------------------

// A 4x4 picture with one pixel of the given alpha at (2, 1), the rest clear.
plat::ImageRef OnePixel(int alpha) {
  plat::Pixmap pm = Solid(4, 4, 255, 255, 255, 0);
  pm.hasAlpha = true;
  pm.At(2, 1)[3] = static_cast<std::uint8_t>(alpha);
  return plat::ImageFromPixmap(pm, plat::kNoImageFlags);
}

TEST(Collisions, SolidFromAlpha128) {
  const struct {
    int alpha;
    bool solid;
  } cases[] = {{0, false}, {127, false}, {128, true}, {255, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alpha);
    plat::ImageRef img = OnePixel(c.alpha);
    EXPECT_EQ(img->Solid(0, 2, 1), c.solid);
    EXPECT_EQ(plat::ImageRectCollide(img, 0, 100, 100, 0, 0, 1024, 768), c.solid);
    plat::ImageRef other = OnePixel(255);
    EXPECT_EQ(plat::ImagesCollide(img, 0, 0, 0, other, 0, 0, 0), c.solid);
  }
}

TEST(Collisions, RectangleAgainstPixelsAtPosition) {
  plat::ImageRef img = OnePixel(255);  // the solid pixel lands on (12, 21)
  const struct {
    float rx, ry, rw, rh;
    bool hit;
  } cases[] = {
      {12, 21, 1, 1, true},   {11, 20, 1, 1, false},  {7, 16, 10, 10, true}, {13, 21, 5, 5, false},
      {10, 10, 4, 11, false}, {15, 25, -3, -4, true}, {12, 21, 0, 0, false}, {10, 20, 2, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rx << "," << c.ry << " " << c.rw << "x" << c.rh);
    EXPECT_EQ(plat::ImageRectCollide(img, 0, 10, 20, c.rx, c.ry, c.rw, c.rh), c.hit);
  }
  // The handle moves the picture: with it at (2, 1) the pixel is on (10, 20).
  img->SetHandle(2, 1);
  EXPECT_TRUE(plat::ImageRectCollide(img, 0, 10, 20, 10, 20, 1, 1));
  EXPECT_FALSE(plat::ImageRectCollide(img, 1, 10, 20, 0, 0, 100, 100));  // no frame 1
  EXPECT_FALSE(plat::ImageRectCollide(nullptr, 0, 0, 0, 0, 0, 100, 100));
  EXPECT_FALSE(plat::ImageRectCollide(plat::CreateEmptyImage(), 0, 0, 0, 0, 0, 100, 100));
}

TEST(Collisions, PicturesOverlapOnlyWhereBothAreSolid) {
  // a: left column solid; b: right column solid; both 3x3.
  plat::Pixmap pa = Solid(3, 3, 0, 0, 0, 0), pb = Solid(3, 3, 0, 0, 0, 0);
  for (int y = 0; y < 3; ++y) {
    pa.At(0, y)[3] = 255;
    pb.At(2, y)[3] = 255;
  }
  plat::ImageRef a = plat::ImageFromPixmap(pa, 0), b = plat::ImageFromPixmap(pb, 0);
  EXPECT_FALSE(plat::ImagesCollide(a, 0, 0, 0, b, 0, 0, 0));  // rectangles overlap, pixels not
  EXPECT_TRUE(plat::ImagesCollide(a, 2, 0, 0, b, 0, 0, 0));   // a's column on b's
  EXPECT_TRUE(plat::ImagesCollide(a, 2, 2, 0, b, 0, 0, 0));   // one row in common
  EXPECT_FALSE(plat::ImagesCollide(a, 2, 3, 0, b, 0, 0, 0));  // just below
  EXPECT_FALSE(plat::ImagesCollide(a, 3, 0, 0, b, 0, 0, 0));  // just right
  b->SetHandle(2, 0);
  EXPECT_TRUE(plat::ImagesCollide(a, 0, 0, 0, b, 0, 0, 0));  // handles line them up
  // Masked pictures without alpha: black is clear for collisions as well.
  plat::Pixmap black = Solid(2, 2, 0, 0, 0);
  EXPECT_FALSE(
      plat::ImagesCollide(plat::ImageFromPixmap(black, plat::kMasked), 0, 0, 0, a, 0, 0, 0));
  EXPECT_TRUE(plat::ImagesCollide(plat::ImageFromPixmap(black, 0), 0, 0, 0, a, 0, 0, 0));
}

}  // namespace
