// Canvases, writers (PNG with alpha, JPEG), the font and the contact sheet.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "forge.h"
#include "paint.h"

namespace forge {

namespace fs = std::filesystem;

uint64_t HashName(const std::string& s) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a: stable across builds
  for (unsigned char ch : s) h = (h ^ ch) * 1099511628211ull;
  return h;
}
Rng::Rng(const std::string& name) : Rng(HashName(name)) {}

Canvas::Canvas(int w, int h) : w_(w), h_(h) {
  surf_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cr_ = cairo_create(surf_);
}
Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surf_);
}
void Canvas::Blit(const Canvas& src, double x, double y, double sx, double sy, double alpha) const {
  cairo_save(cr_);
  cairo_translate(cr_, x, y);
  cairo_scale(cr_, sx, sy);
  cairo_set_source_surface(cr_, src.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr_, alpha);
  cairo_restore(cr_);
}

void Blur(cairo_surface_t* s, int radius, int passes) {
  if (radius < 1) return;
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s) / 4;
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  std::vector<int> acc(4 * std::max(w, h) + 8);
  std::vector<uint32_t> line(std::max(w, h));
  auto run = [&](int n, auto get, auto put) {
    for (int i = 0; i < n; ++i) line[i] = get(i);
    int sum[4] = {0, 0, 0, 0};
    auto ch = [&](int i, int c) {
      i = std::clamp(i, -1, n);
      if (i < 0 || i >= n) return 0;
      return static_cast<int>((line[i] >> (c * 8)) & 255);
    };
    for (int c = 0; c < 4; ++c)
      for (int i = -radius; i <= radius; ++i) sum[c] += ch(i, c);
    int div = 2 * radius + 1;
    for (int i = 0; i < n; ++i) {
      uint32_t v = 0;
      for (int c = 0; c < 4; ++c) {
        v |= static_cast<uint32_t>(sum[c] / div) << (c * 8);
        sum[c] += ch(i + radius + 1, c) - ch(i - radius, c);
      }
      put(i, v);
    }
  };
  for (int p = 0; p < passes; ++p) {
    for (int y = 0; y < h; ++y)
      run(
          w, [&](int i) { return px[y * stride + i]; },
          [&](int i, uint32_t v) { px[y * stride + i] = v; });
    for (int x = 0; x < w; ++x)
      run(
          h, [&](int i) { return px[i * stride + x]; },
          [&](int i, uint32_t v) { px[i * stride + x] = v; });
  }
  cairo_surface_mark_dirty(s);
}

void Silhouette(cairo_surface_t* s, const Rgb& c, double alpha) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s) / 4;
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t a = static_cast<uint32_t>((px[y * stride + x] >> 24) * alpha + 0.5);
      auto pm = [&](double v) { return static_cast<uint32_t>(v * a + 0.5); };
      px[y * stride + x] = (a << 24) | (pm(c.r) << 16) | (pm(c.g) << 8) | pm(c.b);
    }
  cairo_surface_mark_dirty(s);
}

// --- output -----------------------------------------------------------------
namespace {
std::string gRoot;
std::mutex gSheetMutex;
struct SheetEntry {
  std::string path;
  int w, h;
  cairo_surface_t* thumb;
};
std::vector<SheetEntry> gSheet;
constexpr int kThumbW = 170, kThumbH = 120;

void KeepForSheet(const Canvas& c, const std::string& rel) {
  double k = std::min({1.0, double(kThumbW) / c.w(), double(kThumbH) / c.h()});
  int tw = std::max(1, int(c.w() * k)), th = std::max(1, int(c.h() * k));
  cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
  cairo_t* cr = cairo_create(t);
  cairo_scale(cr, k, k);
  cairo_set_source_surface(cr, c.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::lock_guard<std::mutex> lock(gSheetMutex);
  gSheet.push_back({rel, c.w(), c.h(), t});
}

// Un-premultiplied RGBA rows of a canvas.
std::vector<uint8_t> Rgba(const Canvas& c) {
  cairo_surface_flush(c.surface());
  const uint8_t* data = cairo_image_surface_get_data(c.surface());
  int stride = cairo_image_surface_get_stride(c.surface());
  std::vector<uint8_t> out(size_t(c.w()) * c.h() * 4);
  for (int y = 0; y < c.h(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < c.w(); ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      uint8_t* o = &out[(size_t(y) * c.w() + x) * 4];
      auto un = [&](uint32_t v) {
        return a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
      };
      o[0] = un((p >> 16) & 255);
      o[1] = un((p >> 8) & 255);
      o[2] = un(p & 255);
      o[3] = static_cast<uint8_t>(a);
    }
  }
  return out;
}
}  // namespace

void SetOutputRoot(const std::string& dir) { gRoot = dir; }
const std::string& OutputRoot() { return gRoot; }

void MakeDirsFor(const std::string& relPath) {
  fs::create_directories(fs::path(gRoot + "/" + relPath).parent_path());
}

static void WritePngFile(const std::string& file, int w, int h, const std::vector<uint8_t>& rgba) {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + file);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("png error " + file);
  }
  png_init_io(png, f);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, &rgba[size_t(y) * w * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

void SavePng(const Canvas& c, const std::string& relPath) {
  MakeDirsFor(relPath);
  WritePngFile(gRoot + "/" + relPath, c.w(), c.h(), Rgba(c));
  KeepForSheet(c, relPath);
}

void SaveJpeg(const Canvas& c, const std::string& relPath, int quality) {
  MakeDirsFor(relPath);
  std::vector<uint8_t> rgba = Rgba(c);
  std::vector<uint8_t> rgb(size_t(c.w()) * c.h() * 3);
  for (size_t i = 0, n = size_t(c.w()) * c.h(); i < n; ++i)
    for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = rgba[i * 4 + k];
  std::string file = gRoot + "/" + relPath;
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + file);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = c.w();
  cinfo.image_height = c.h();
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * c.w() * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(f);
  KeepForSheet(c, relPath);
}

void CopyFile(const std::string& from, const std::string& relPath) {
  MakeDirsFor(relPath);
  fs::copy_file(from, gRoot + "/" + relPath, fs::copy_options::overwrite_existing);
}

// --- font -------------------------------------------------------------------
namespace {
FT_Library gFt = nullptr;
FT_Face gFace = nullptr;
cairo_font_face_t* gCairoFace = nullptr;

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
// The sum of big-endian 32-bit words that every table record and the head's
// adjustment are checked with.
uint32_t TableSum(const uint8_t* p, size_t len) {
  uint32_t s = 0;
  for (size_t i = 0; i < len; i += 4) {
    uint8_t w[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < 4 && i + k < len; ++k) w[k] = p[i + k];
    s += Be32(w);
  }
  return s;
}
}  // namespace

// The game sets its longest line (the other edition's shovel help, 20 px)
// inside the help board; Comic Neue's word space is 0.36 em wide, so the
// game's copy gets narrower spaces and a touch less letter spacing. Only
// the advance widths change; every outline stays as drawn.
void WriteGameFont(const std::string& from, const std::string& relPath) {
  constexpr int kSpace = 270, kTighter = 6;  // font units of 1000 to the em
  std::ifstream in(from, std::ios::binary);
  std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (f.size() < 12) throw std::runtime_error("cannot read font " + from);
  FT_Library ft;
  FT_Face face;
  if (FT_Init_FreeType(&ft) || FT_New_Face(ft, from.c_str(), 0, &face))
    throw std::runtime_error("cannot open font " + from);
  const unsigned spaces[2] = {FT_Get_Char_Index(face, ' '), FT_Get_Char_Index(face, 0xA0)};
  const unsigned unitsPerEm = face->units_per_EM;
  FT_Done_Face(face);
  FT_Done_FreeType(ft);
  if (unitsPerEm != 1000) throw std::runtime_error("unexpected em size in " + from);

  uint8_t *hhea = nullptr, *hmtx = nullptr, *head = nullptr, *hmtxRecord = nullptr;
  size_t hmtxLen = 0;
  const int tables = Be16(&f[4]);
  if (f.size() < 12 + 16 * size_t(tables)) throw std::runtime_error("damaged font " + from);
  for (int i = 0; i < tables; ++i) {
    uint8_t* rec = &f[12 + 16 * i];
    const size_t off = Be32(rec + 8), len = Be32(rec + 12);
    if (off + len > f.size()) throw std::runtime_error("damaged font " + from);
    if (!std::memcmp(rec, "hhea", 4) && len >= 36) hhea = &f[off];
    if (!std::memcmp(rec, "head", 4) && len >= 54) head = &f[off];
    if (!std::memcmp(rec, "hmtx", 4)) {
      hmtx = &f[off];
      hmtxRecord = rec;
      hmtxLen = len;
    }
  }
  if (!hhea || !head || !hmtx) throw std::runtime_error("no metrics in font " + from);
  const size_t metrics = Be16(hhea + 34);
  if (metrics * 4 > hmtxLen) throw std::runtime_error("damaged metrics in font " + from);
  // A glyph past the metrics shares the last advance: narrowing it would
  // narrow every glyph after it.
  for (unsigned g : spaces) {
    if (g == 0 || g >= metrics) throw std::runtime_error("no own space width in font " + from);
  }
  for (unsigned g = 0; g < metrics; ++g) {
    uint8_t* p = hmtx + 4 * g;
    int advance = Be16(p);
    if (g == spaces[0] || g == spaces[1])
      advance = kSpace;
    else if (advance > kTighter)
      advance -= kTighter;
    Put16(p, uint16_t(advance));
  }
  Put32(hmtxRecord + 4, TableSum(hmtx, hmtxLen));
  Put32(head + 8, 0);
  Put32(head + 8, 0xB1B0AFBAu - TableSum(f.data(), f.size()));

  MakeDirsFor(relPath);
  std::ofstream out(gRoot + "/" + relPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  if (!out) throw std::runtime_error("cannot write " + relPath);
}

void LoadFont(const std::string& path) {
  if (FT_Init_FreeType(&gFt) || FT_New_Face(gFt, path.c_str(), 0, &gFace))
    throw std::runtime_error("cannot open font " + path);
  gCairoFace = cairo_ft_font_face_create_for_ft_face(gFace, 0);
}

void UseFont(cairo_t* cr, double px) {
  cairo_set_font_face(cr, gCairoFace);
  cairo_set_font_size(cr, px);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

double TextWidth(cairo_t* cr, const std::string& s) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  return e.x_advance;
}

void FancyText(cairo_t* cr, const std::string& s, double cx, double y, double px, const Rgb& fill,
               const Rgb& outline, double outlineW, bool gradient) {
  cairo_save(cr);
  UseFont(cr, px);
  double x = cx - TextWidth(cr, s) / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, x + px * 0.05, y + px * 0.07);
  cairo_text_path(cr, s.c_str());
  Set(cr, {0, 0, 0}, 0.28);
  cairo_set_line_width(cr, outlineW * 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, s.c_str());
  Set(cr, outline);
  cairo_stroke_preserve(cr);
  if (gradient) {
    FillLinear(cr, 0, y - px * 0.8, 0, y + px * 0.1,
               {{0, fill.Light(0.45)}, {0.55, fill}, {1, fill.Dark(0.18)}});
  } else {
    Set(cr, fill);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// --- contact sheet ------------------------------------------------------------
void WriteSheet(const std::string& file) {
  std::lock_guard<std::mutex> lock(gSheetMutex);
  std::sort(gSheet.begin(), gSheet.end(),
            [](const SheetEntry& a, const SheetEntry& b) { return a.path < b.path; });
  const int cols = 10, cw = kThumbW + 14, ch = kThumbH + 40;
  int rows = (int(gSheet.size()) + cols - 1) / cols;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cw, rows * ch + 40);
  cairo_t* cr = cairo_create(s);
  Set(cr, Hex(0x30343a));
  cairo_paint(cr);
  UseFont(cr, 22);
  Set(cr, {1, 1, 1});
  cairo_move_to(cr, 10, 28);
  std::string title = "Floravia resources: " + std::to_string(gSheet.size()) + " pictures";
  cairo_show_text(cr, title.c_str());
  for (size_t i = 0; i < gSheet.size(); ++i) {
    const SheetEntry& e = gSheet[i];
    double x = (i % cols) * cw + 7, y = (i / cols) * ch + 40 + 4;
    // checkerboard shows transparency
    for (int ty = 0; ty < kThumbH; ty += 10)
      for (int tx = 0; tx < kThumbW; tx += 10) {
        Set(cr, ((tx + ty) / 10) % 2 ? Hex(0x9aa0a6) : Hex(0xc8ccd0));
        cairo_rectangle(cr, x + tx, y + ty, 10, 10);
        cairo_fill(cr);
      }
    int tw = cairo_image_surface_get_width(e.thumb), th = cairo_image_surface_get_height(e.thumb);
    cairo_set_source_surface(cr, e.thumb, x + (kThumbW - tw) / 2, y + (kThumbH - th) / 2);
    cairo_paint(cr);
    Set(cr, {1, 1, 1});
    UseFont(cr, 10);
    std::string p = e.path.substr(e.path.rfind('/', e.path.rfind('/') - 1) + 1);
    cairo_move_to(cr, x, y + kThumbH + 13);
    cairo_show_text(cr, p.c_str());
    std::string sz = std::to_string(e.w) + "x" + std::to_string(e.h);
    Set(cr, Hex(0xa8d8a0));
    cairo_move_to(cr, x, y + kThumbH + 26);
    cairo_show_text(cr, sz.c_str());
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, file.c_str());
  cairo_surface_destroy(s);
  for (auto& e : gSheet) cairo_surface_destroy(e.thumb);
  gSheet.clear();
}

}  // namespace forge
