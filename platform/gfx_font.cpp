// Image fonts: FreeType renders the 256 Latin-1 glyphs once into an atlas.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "platform/files.h"
#include "platform/gfx_internal.h"

// The built-in font is DejaVu Sans (fonts-dejavu-core), built into the
// program so it needs no file at run time.
asm(R"(
  .pushsection .rodata
  .balign 16
  .globl floravia_default_font
  .hidden floravia_default_font
floravia_default_font:
  .incbin "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  .globl floravia_default_font_end
  .hidden floravia_default_font_end
floravia_default_font_end:
  .popsection
)");

extern "C" {
extern const unsigned char floravia_default_font[] __attribute__((visibility("hidden")));
extern const unsigned char floravia_default_font_end[] __attribute__((visibility("hidden")));
}

namespace plat {

namespace {

constexpr int kDefaultFontHeight = 14;

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

FontRef gCurrent;  // null: the default font

Font& Current() { return gCurrent ? *gCurrent : gfxi::DefaultFont(); }

}  // namespace

Font::~Font() { gfxi::ReleaseTexture(texture_); }

FontRef Font::FromMemory(const std::uint8_t* data, size_t size, int pixelHeight, bool smooth) {
  FT_Library lib = Library();
  if (!lib || !data || size == 0 || pixelHeight <= 0 || pixelHeight > 1000) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(lib, data, static_cast<FT_Long>(size), 0, &face) != 0) return nullptr;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);

  auto font = std::shared_ptr<Font>(new Font());
  font->smooth_ = smooth;
  int asc = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  int desc = static_cast<int>(face->size->metrics.descender >> 6);  // negative
  font->ascender_ = asc;
  font->height_ = std::max(asc - desc, 1);

  // Render every glyph; keep the coverage bitmaps until the atlas is laid out.
  struct Bitmap {
    int w = 0, h = 0;
    std::vector<std::uint8_t> coverage;
  };
  std::vector<Bitmap> bitmaps(256);
  const FT_Int32 loadFlags = FT_LOAD_RENDER | (smooth ? FT_LOAD_TARGET_NORMAL
                                                      : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
  int cellW = 1, cellH = 1;
  for (int c = 0; c < 256; ++c) {
    // Latin-1: the byte is the Unicode code point.
    if (FT_Load_Char(face, static_cast<FT_ULong>(c), loadFlags) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    Glyph& g = font->glyphs_[c];
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    const FT_Bitmap& bm = slot->bitmap;
    Bitmap& out = bitmaps[c];
    out.w = static_cast<int>(bm.width);
    out.h = static_cast<int>(bm.rows);
    out.coverage.resize(static_cast<size_t>(out.w) * out.h);
    for (int y = 0; y < out.h; ++y) {
      const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
      for (int x = 0; x < out.w; ++x) {
        std::uint8_t v;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
          v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else {
          v = row[x];
        }
        out.coverage[static_cast<size_t>(y) * out.w + x] = v;
      }
    }
    cellW = std::max(cellW, out.w + 2);
    cellH = std::max(cellH, out.h + 2);
  }
  FT_Done_Face(face);

  // 16 x 16 cells; white pixels whose alpha is the coverage, so the colour
  // tint and alpha of the drawing state apply.
  Pixmap& atlas = font->atlas_;
  atlas.width = cellW * 16;
  atlas.height = cellH * 16;
  atlas.hasAlpha = true;
  atlas.rgba.assign(static_cast<size_t>(atlas.width) * atlas.height * 4, 0);
  for (size_t i = 0; i < atlas.rgba.size(); i += 4)
    atlas.rgba[i] = atlas.rgba[i + 1] = atlas.rgba[i + 2] = 255;
  for (int c = 0; c < 256; ++c) {
    Glyph& g = font->glyphs_[c];
    const Bitmap& bm = bitmaps[c];
    g.atlasX = (c % 16) * cellW + 1;
    g.atlasY = (c / 16) * cellH + 1;
    g.w = bm.w;
    g.h = bm.h;
    for (int y = 0; y < bm.h; ++y)
      for (int x = 0; x < bm.w; ++x)
        atlas.At(g.atlasX + x, g.atlasY + y)[3] = bm.coverage[static_cast<size_t>(y) * bm.w + x];
  }
  return font;
}

int Font::Width(const std::string& text) const {
  int w = 0;
  for (unsigned char c : text) w += glyphs_[c].advance;
  return w;
}

void Font::Draw(const std::string& text, float x, float y) {
  if (text.empty() || !gfxi::HaveDisplay()) return;
  GLuint tex = gfxi::EnsureTexture(texture_, atlas_, smooth_, false);
  if (!tex) return;
  float sx, sy;
  gfxi::CurrentScale(sx, sy);
  const float iw = 1.0f / atlas_.width, ih = 1.0f / atlas_.height;
  int pen = 0;
  for (unsigned char c : text) {
    const Glyph& g = glyphs_[c];
    if (g.w > 0 && g.h > 0) {
      float x0 = x + (pen + g.left) * sx;
      float y0 = y + (ascender_ - g.top) * sy;
      gfxi::QueueQuad(tex, x0, y0, x0 + g.w * sx, y0 + g.h * sy, g.atlasX * iw, g.atlasY * ih,
                      (g.atlasX + g.w) * iw, (g.atlasY + g.h) * ih);
    }
    pen += g.advance;
  }
}

namespace gfxi {

Font& DefaultFont() {
  // Never freed: it must outlive every display, even at exit.
  static Font* font = [] {
    FontRef made =
        Font::FromMemory(floravia_default_font,
                         static_cast<size_t>(floravia_default_font_end - floravia_default_font),
                         kDefaultFontHeight, true);
    // Without FreeType texts draw nothing rather than crash.
    return made ? new Font(*made) : new Font();
  }();
  return *font;
}

}  // namespace gfxi

FontRef LoadFont(const std::string& path, int pixelHeight, bool smooth) {
  // A folder under the font's name is no font (a stream read of one throws).
  const auto bytes = ReadWholeFile(path);
  if (!bytes) return nullptr;
  return Font::FromMemory(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(),
                          pixelHeight, smooth);
}

void SetFont(const FontRef& font) { gCurrent = font; }
FontRef GetFont() { return gCurrent; }
int TextWidth(const std::string& text) { return Current().Width(text); }
int TextHeight() { return Current().Height(); }
void DrawText(const std::string& text, float x, float y) { Current().Draw(text, x, y); }

namespace gfxi {
void ResetFont() { gCurrent.reset(); }
}  // namespace gfxi

}  // namespace plat
