// Pictures: frames kept as pixels in memory, textures made on first use.
#include <cmath>

#include "platform/gfx_internal.h"
#include "platform/prefetch_internal.h"

namespace plat {

namespace {

// Keeps each frame's pixels in memory beside a parallel texture slot per frame; a frame gets its
// texture only when first drawn, and the destructor gives every slot back.
class PictureImage final : public Image {
 public:
  // textures_ is sized from frames_ after the move, which works because frames_ is declared first
  // and so is built first.
  PictureImage(std::vector<Pixmap> frames, int w, int h, unsigned flags)
      : frames_(std::move(frames)), textures_(frames_.size()), w_(w), h_(h), flags_(flags) {}
  ~PictureImage() override {
    for (auto& t : textures_) gfxi::ReleaseTexture(t);
  }

  int Width() const override { return w_; }
  int Height() const override { return h_; }
  int Frames() const override { return static_cast<int>(frames_.size()); }
  unsigned Flags() const override { return flags_; }
  void SetHandle(float x, float y) override {
    hx_ = x;
    hy_ = y;
  }
  void MidHandle() override { SetHandle(w_ / 2.0f, h_ / 2.0f); }
  float HandleX() const override { return hx_; }
  float HandleY() const override { return hy_; }
  const Pixmap& FramePixels(int frame) const override {
    static const Pixmap kNone;
    if (frame < 0 || frame >= Frames()) return kNone;
    return frames_[frame];
  }
  // Any coordinate or frame outside the picture counts as empty; inside, alpha 128 or more is
  // solid (127 is not), which is what the pixel collision tests read.
  bool Solid(int frame, int px, int py) const override {
    if (frame < 0 || frame >= Frames() || px < 0 || py < 0 || px >= w_ || py >= h_) return false;
    return frames_[frame].At(px, py)[3] >= 128;
  }

  void Draw(float x, float y, int frame) {
    if (frame < 0 || frame >= Frames() || w_ <= 0 || h_ <= 0) return;
    // EnsureTexture returns the slot's id while it belongs to the current display and otherwise
    // uploads this frame again, so a reopened display redraws without reloading.
    GLuint tex = gfxi::EnsureTexture(textures_[frame], frames_[frame], (flags_ & kFiltered) != 0,
                                     (flags_ & kMipmapped) != 0);
    if (!tex) return;
    float sx, sy;
    gfxi::CurrentScale(sx, sy);
    // The handle lands on (x, y); the scale works around it.
    float x0 = x - hx_ * sx, y0 = y - hy_ * sy;
    // The slot's opaque flag lets QueueQuad draw without blending when the current alpha is full.
    gfxi::QueueQuad(tex, x0, y0, x0 + w_ * sx, y0 + h_ * sy, 0, 0, 1, 1, textures_[frame].opaque);
  }

 private:
  std::vector<Pixmap> frames_;
  std::vector<gfxi::TextureSlot> textures_;
  int w_, h_;
  unsigned flags_;
  float hx_ = 0, hy_ = 0;
};

// Masked: in a picture without alpha, pure black becomes transparent.
void ApplyFlags(Pixmap& pm, unsigned flags) {
  // Pictures with their own alpha are left alone; otherwise every pixel gets alpha 255 except pure
  // black, which gets 0.
  if (!(flags & kMasked) || pm.hasAlpha) return;
  for (size_t i = 0; i + 3 < pm.rgba.size(); i += 4) {
    std::uint8_t* p = &pm.rgba[i];
    p[3] = (p[0] == 0 && p[1] == 0 && p[2] == 0) ? 0 : 255;
  }
}

Pixmap CutCell(const Pixmap& sheet, int cx, int cy, int w, int h) {
  Pixmap cell;
  cell.width = w;
  cell.height = h;
  cell.hasAlpha = sheet.hasAlpha;
  // The caller keeps the cell inside the sheet; rows are copied whole, w * 4 bytes each.
  cell.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* src = sheet.At(cx, cy + row);
    std::copy(src, src + static_cast<size_t>(w) * 4, cell.At(0, row));
  }
  return cell;
}

}  // namespace

ImageRef AnimImageFromPixmap(const Pixmap& pm, int cellW, int cellH, int first, int count,
                             unsigned flags) {
  if (cellW <= 0 || cellH <= 0 || first < 0 || count <= 0) return nullptr;
  if (pm.width <= 0 || pm.height <= 0) return nullptr;
  // Cells cut off at the right or bottom edge are dropped: a 100x50 sheet of 32x32 cells gives 3
  // across and 1 down, so first + count may be at most 3.
  int across = pm.width / cellW, down = pm.height / cellH;
  // Counted in long long so that a large first + count cannot wrap.
  if (static_cast<long long>(across) * down < static_cast<long long>(first) + count) {
    return nullptr;
  }
  std::vector<Pixmap> frames;
  frames.reserve(count);
  for (int i = first; i < first + count; ++i) {
    // Frames run left to right, then down: with 3 across, frame 4 is column 1 of row 1.
    Pixmap cell = CutCell(pm, (i % across) * cellW, (i / across) * cellH, cellW, cellH);
    ApplyFlags(cell, flags);
    frames.push_back(std::move(cell));
  }
  return std::make_shared<PictureImage>(std::move(frames), cellW, cellH, flags);
}

ImageRef ImageFromPixmap(const Pixmap& pm, unsigned flags) {
  if (pm.width <= 0 || pm.height <= 0) return nullptr;
  return AnimImageFromPixmap(pm, pm.width, pm.height, 0, 1, flags);
}

ImageRef LoadImage(const std::string& path, unsigned flags) {
  PixmapRef pm = prefetchi::LoadPixmapAhead(path);
  if (!pm || pm->width <= 0 || pm->height <= 0) return nullptr;
  // The decoded pixels become the frame itself: no copy of a whole picture.
  Pixmap frame = pm.use_count() == 1 ? std::move(*pm) : *pm;
  ApplyFlags(frame, flags);
  const int w = frame.width, h = frame.height;
  std::vector<Pixmap> frames;
  frames.push_back(std::move(frame));
  return std::make_shared<PictureImage>(std::move(frames), w, h, flags);
}

ImageRef LoadImageFromMemory(const std::string& bytes, unsigned flags) {
  PixmapRef pm = LoadPixmapFromMemory(bytes);
  return pm ? ImageFromPixmap(*pm, flags) : nullptr;
}

ImageRef LoadNetworkImage(const std::string& bytes, unsigned flags, int maxWidth, int maxHeight) {
  PixmapRef pm = LoadNetworkPixmap(bytes, maxWidth, maxHeight);
  return pm ? ImageFromPixmap(*pm, flags) : nullptr;
}

ImageRef LoadAnimImage(const std::string& path, int cellW, int cellH, int first, int count,
                       unsigned flags) {
  PixmapRef pm = prefetchi::LoadPixmapAhead(path);
  return pm ? AnimImageFromPixmap(*pm, cellW, cellH, first, count, flags) : nullptr;
}

ImageRef CreateEmptyImage() {
  // One 0x0 frame: Draw returns early and the collision tests report no hit.
  std::vector<Pixmap> frames(1);
  return std::make_shared<PictureImage>(std::move(frames), 0, 0, kNoImageFlags);
}

void DrawImage(const ImageRef& image, float x, float y, int frame) {
  if (!image || !gfxi::HaveDisplay()) return;
  const Image* drawn = gfxi::Resolve(image.get());
  // Only a PictureImage draws here; Draw is non-const, hence the cast.
  if (auto* pic = dynamic_cast<const PictureImage*>(drawn)) {
    const_cast<PictureImage*>(pic)->Draw(x, y, frame);
  }
}

}  // namespace plat
