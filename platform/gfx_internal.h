// Shared between the drawing layer's files; not for the game.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx.h"

namespace plat {

namespace gfxi {

// A GL texture made from pixels kept in memory. It belongs to the display
// generation that made it; after a reopen it is made again on first use.
struct TextureSlot {
  GLuint id = 0;
  int generation = -1;
  bool opaque = false;  // every texel's alpha is 255
};

// The open display's generation (0 while none is open). Every opening gets
// a new one.
int Generation();
bool HaveDisplay();

// Binds nothing; returns the texture id valid in this generation, uploading
// the pixels when needed. 0 without a display.
GLuint EnsureTexture(TextureSlot& slot, const Pixmap& pm, bool filtered, bool mipmapped);
void ReleaseTexture(TextureSlot& slot);

// Batched quads. tex 0 draws untextured.
struct Vertex {
  float x, y, u, v;
  std::uint8_t r, g, b, a;
};
// An opaque texture drawn at full alpha is the same with blending off, and
// the software rasterizer then skips reading the target.
void QueueQuad(GLuint tex, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1, bool opaque = false);
// The texels as they are: no blending, no tint, whatever the drawing state.
void QueueCopy(GLuint tex, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1);
void FlushBatch();
// The frame went to the screen, and with it every draw so far.
void FrameShown();
// The colour (tint and alpha, clamped) that queued quads get.
std::array<std::uint8_t, 4> CurrentRgba();
void CurrentScale(float& sx, float& sy);

// Drawing state back to what a new display starts with; sets GL up for it.
void ResetDrawingState();
void ApplyGlState();  // after a context switch or a render-target change
// After GL calls of its own (binding, deleting textures) outside the batch.
void ForgetGlState();
// The window's back buffer keeps its top row first, a framebuffer texture
// its bottom row. The software rasterizer rounds a picture's filtering alike
// only in targets of the same order, so a canvas standing for the window is
// drawn upside down in GL's terms: its rows then come out as the window's.
void SetUpsideDownTarget(bool upsideDown);
// The logical surface is the window's back buffer (not a framebuffer).
bool LogicalTargetIsWindow();
// While a canvas is drawn into, its drawing goes to the rasterizer in parts.
void SetDrawingIntoCanvas(bool inCanvas);

// The render target is the logical 1024x768 surface: the back buffer when
// the drawable has that size, else an offscreen framebuffer.
void BindLogicalTarget();

// Framebuffer objects of the open display; 0 where the driver has none.
GLuint MakeFramebuffer(GLuint texture);
void DeleteFramebuffer(GLuint fbo);
void BindFramebuffer(GLuint fbo);

// Window coordinates (SDL events) to logical pixels and back.
void WindowToLogical(int wx, int wy, int& lx, int& ly);
void LogicalToWindow(int lx, int ly, int& wx, int& wy);

// The picture that draws for image: itself, or a decoded lazy picture.
const Image* Resolve(const Image* image);

// Pixel decoding shared by images and pixmaps: null for a picture wider
// than maxWidth or taller than maxHeight, told from the header before any
// pixel is decoded.
constexpr int kMaxSide = 8192;
PixmapRef DecodePng(const std::uint8_t* data, size_t size, int maxWidth = kMaxSide,
                    int maxHeight = kMaxSide);
PixmapRef DecodeJpeg(const std::uint8_t* data, size_t size, int maxWidth = kMaxSide,
                     int maxHeight = kMaxSide);
// Progressive JPEGs with more scans are refused: each scan passes over every
// 8x8 block of its components again, so thousands of tiny ones stall the
// decoder. Encoders write about ten (libjpeg's progression), which on a
// full-colour picture pass over its blocks 14 times in all. On the biggest
// pictures the passes themselves are what costs, so their blocks are capped
// too: 32 passes over an 8192x8192 picture.
constexpr int kMaxJpegScans = 100;
constexpr long long kMaxJpegScanBlocks = 32LL * (8192 / 8) * (8192 / 8);

}  // namespace gfxi

// An image font: 256 glyphs, rendered once into an atlas kept in memory.
class Font {
 public:
  struct Glyph {
    int atlasX = 0, atlasY = 0, w = 0, h = 0;  // bitmap in the atlas
    int left = 0, top = 0;                     // bearing from pen / baseline
    int advance = 0;
  };

  static FontRef FromMemory(const std::uint8_t* data, size_t size, int pixelHeight, bool smooth);

  int Width(const std::string& text) const;
  int Height() const { return height_; }
  void Draw(const std::string& text, float x, float y);

 private:
  std::array<Glyph, 256> glyphs_{};
  Pixmap atlas_;
  gfxi::TextureSlot texture_;
  int height_ = 0;
  int ascender_ = 0;
  bool smooth_ = true;

 public:
  ~Font();
};

namespace gfxi {
// The built-in font, used while no font is current.
Font& DefaultFont();
void ResetFont();  // the default font becomes current
}  // namespace gfxi

}  // namespace plat
