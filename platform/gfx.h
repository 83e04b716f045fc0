// Display, 2-D drawing, pictures, image fonts, pixmaps and pixel collisions.
//
// Everything here works on one 1024x768 logical surface. Pictures and fonts
// keep their pixels in memory, so they can be loaded before any display is
// open and stay drawable after the display is closed and reopened: the GL
// texture is (re)made on first use after each opening.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// ---------------------------------------------------------------- pixmaps

// RGBA8 pixels, rows top to bottom.
struct Pixmap {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;  // the source file carried an alpha channel
  std::vector<std::uint8_t> rgba;

  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
  }
};
using PixmapRef = std::shared_ptr<Pixmap>;

// PNG or JPEG, told apart by content. Null on any failure; decoding errors
// never end the process and absurd sizes are refused. Decoding ends with
// the last row: nothing after it is read.
PixmapRef LoadPixmap(const std::string& path);
PixmapRef LoadPixmapFromMemory(const std::string& bytes);
// Pictures from the network (gallery thumbnails), which any server can
// send: refused when wider than maxWidth or taller than maxHeight (at most
// kNetworkPictureMaxSide), as told by the header, before the pixels are
// decoded.
constexpr int kNetworkPictureMaxSide = 1024;
PixmapRef LoadNetworkPixmap(const std::string& bytes, int maxWidth = kNetworkPictureMaxSide,
                            int maxHeight = kNetworkPictureMaxSide);
// The back buffer (the frame being drawn, not yet presented), logical pixels.
PixmapRef GrabPixmap(int x, int y, int w, int h);
PixmapRef ResizePixmap(const Pixmap& src, int w, int h);  // bilinear
bool SavePixmapPNG(const Pixmap& pm, const std::string& path, int compression);
bool SavePixmapJPEG(const Pixmap& pm, const std::string& path, int quality);

// ---------------------------------------------------------------- pictures

enum ImageFlags : unsigned {
  kNoImageFlags = 0,
  kMasked = 1,    // pure black is transparent in a picture without alpha
  kFiltered = 2,  // linear sampling when scaled, else nearest
  kMipmapped = 4,
};
constexpr unsigned kAutoImageFlags = kMasked | kFiltered;

class Image;
using ImageRef = std::shared_ptr<Image>;

class Image {
 public:
  virtual ~Image() = default;
  virtual int Width() const = 0;   // one frame
  virtual int Height() const = 0;  // one frame
  virtual int Frames() const = 0;
  virtual unsigned Flags() const = 0;
  // The handle is the point of the picture put on the drawing position.
  virtual void SetHandle(float x, float y) = 0;
  virtual void MidHandle() = 0;  // centre: (Width()/2, Height()/2) as reals
  virtual float HandleX() const = 0;
  virtual float HandleY() const = 0;
  // Final RGBA of a frame after the flags were applied (mask included).
  virtual const Pixmap& FramePixels(int frame) const = 0;
  // Collision solidity: alpha >= 128. Out of range reads as not solid.
  virtual bool Solid(int frame, int px, int py) const = 0;
};

ImageRef LoadImage(const std::string& path, unsigned flags = kAutoImageFlags);
ImageRef LoadImageFromMemory(const std::string& bytes, unsigned flags = kAutoImageFlags);
// A picture from the network, held to maxWidth x maxHeight as above.
ImageRef LoadNetworkImage(const std::string& bytes, unsigned flags = kAutoImageFlags,
                          int maxWidth = kNetworkPictureMaxSide,
                          int maxHeight = kNetworkPictureMaxSide);
ImageRef ImageFromPixmap(const Pixmap& pm, unsigned flags = kAutoImageFlags);
// Cells cellW x cellH cut left to right, then top to bottom, starting at
// cell `first`. Null when the sheet holds fewer cells than asked.
ImageRef LoadAnimImage(const std::string& path, int cellW, int cellH, int first, int count,
                       unsigned flags = kAutoImageFlags);
ImageRef AnimImageFromPixmap(const Pixmap& pm, int cellW, int cellH, int first, int count,
                             unsigned flags = kAutoImageFlags);
// A 0x0 picture of one frame that draws nothing.
ImageRef CreateEmptyImage();
// A one-frame picture whose file exists and whose header is valid PNG or
// JPEG; its pixels are decoded when first needed, or from now on another
// thread when `decodeNow`. Null when the file is missing or its header is
// not a picture. A body that fails to decode later leaves a picture that
// draws nothing and holds no solid pixel.
ImageRef OpenImage(const std::string& path, unsigned flags, bool decodeNow);

// ---------------------------------------------------------------- fonts

class Font;
using FontRef = std::shared_ptr<Font>;
// Null on failure. Texts are 8-bit: each char code 0..255 is one glyph.
FontRef LoadFont(const std::string& path, int pixelHeight, bool smooth);
void SetFont(const FontRef& font);  // null: the built-in default font
FontRef GetFont();                  // null while the default font is current
int TextWidth(const std::string& text);
int TextHeight();
// Top-left of the text at (x, y), in the current colour, alpha and scale.
void DrawText(const std::string& text, float x, float y);

// ---------------------------------------------------------------- display

struct DisplayMode {
  int width = 0;
  int height = 0;
  int depth = 0;
  int hz = 0;
};

// What the system lists; see gfx_display.cpp for the 16/8-bit entries.
std::vector<DisplayMode> ListDisplayModes();

void SetAppTitle(const std::string& title);
const std::string& AppTitle();

using DisplayHandle = int;  // 0: none
// depth 0 opens a window, 16 or 8 full screen (desktop mode, scaled).
// Every new display starts with the fresh drawing state. 0 on failure.
DisplayHandle OpenDisplay(int width, int height, int depth, int hz);
// Why the last OpenDisplay failed, in the system's words.
std::string DisplayError();
void CloseDisplay(DisplayHandle handle);
bool DisplayOpen();
bool DisplayFullScreen();
int GraphicsWidth();   // of the logical surface: 1024
int GraphicsHeight();  // 768

// Presents the back buffer. Paced to 60 frames a second by sleeping, or,
// with vsync, waiting for the display's refresh. Also pumps input events.
void Flip(bool vsync = false);
// Tests: with pacing off, Flip presents at once (long screen runs take no
// more wall time than their drawing).
void SetFramePacing(bool on);

// ---------------------------------------------------------------- drawing state

enum class Blend { Solid, Alpha };

void SetColor(int r, int g, int b);
void GetColor(int& r, int& g, int& b);
void SetAlpha(float alpha);  // clamped to 0..1 when drawing
float GetAlpha();
void SetBlend(Blend blend);
Blend GetBlend();
void SetScale(float sx, float sy);
void GetScale(float& sx, float& sy);
void SetViewport(int x, int y, int w, int h);
void GetViewport(int& x, int& y, int& w, int& h);
void SetClsColor(int r, int g, int b);
void GetClsColor(int& r, int& g, int& b);
void Cls();
// Null or empty pictures draw nothing. Frame out of range draws nothing.
void DrawImage(const ImageRef& image, float x, float y, int frame = 0);
// A negative width extends to the left, a negative height upwards.
void DrawRect(float x, float y, float w, float h);

// ---------------------------------------------------------------- canvases

// An offscreen 1024x768 surface that the game draws into once and copies to
// the screen every frame. Its pixels live only in the open display: a new
// display (or none) leaves it empty until it is drawn again.
class Canvas {
 public:
  Canvas() = default;
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Holds what was drawn into it since the display opened.
  bool Ready() const;
  // Drawing goes into the canvas until End, in the drawing state as it is,
  // over what it held (nothing defined unless Ready() was true); false
  // (drawing still goes to the screen) without a display that can.
  bool Begin();
  void End();
  // Its pixels onto the screen with the top-left at (x, y), as they are:
  // no blending, tint, alpha or scale. Leaves the drawing state alone.
  void Copy(float x, float y);
  // Forgets what it holds; the next Ready() is false.
  void Clear();

 private:
  unsigned texture_ = 0;
  unsigned fbo_ = 0;
  int generation_ = -1;
  bool drawn_ = false;
  bool drawing_ = false;
  bool topRowFirst_ = true;  // drawn upside down for the window's row order
};

// ---------------------------------------------------------------- collisions

// Software tests on the pixels: no display needed. Positions are where the
// picture's handle lands, unscaled. A pixel is solid when its alpha >= 128.
bool ImageRectCollide(const ImageRef& image, int frame, float x, float y, float rx, float ry,
                      float rw, float rh);
bool ImagesCollide(const ImageRef& a, float ax, float ay, int aframe, const ImageRef& b, float bx,
                   float by, int bframe);

}  // namespace plat
