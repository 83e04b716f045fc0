#include "garden/garden_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "garden/background.h"
#include "garden/garden.h"
#include "platform/gfx.h"
#include "platform/screen_rect.h"

namespace {

using Rect = plat::ScreenRect;

// One object as it was drawn into the layer. The pictures are held so that
// a new picture can never come back at the address of one let go.
struct Drawn {
  const TBrush* brush = nullptr;
  plat::ImageRef image, shadow;
  int x = 0, y = 0;
  bool path = false;

  bool Same(const TObject& o) const {
    if (brush != o.brush || x != o.x || y != o.y) return false;
    if (!brush) return true;
    return image == o.brush->image && shadow == o.brush->shadow && path == o.IsPath();
  }
  auto Key() const { return std::make_tuple(brush, image.get(), shadow.get(), x, y, path); }
};

Drawn Record(const TObject& o) {
  Drawn d;
  d.brush = o.brush;
  d.x = o.x;
  d.y = o.y;
  if (o.brush) {
    d.image = o.brush->image;
    d.shadow = o.brush->shadow;
    d.path = o.IsPath();
  }
  return d;
}

auto Key(const TObject& o) {
  const TBrush* b = o.brush;
  return std::make_tuple(b, b ? b->image.get() : nullptr, b ? b->shadow.get() : nullptr, o.x, o.y,
                         o.IsPath());
}

// Where a picture drawn at (x, y) lands, a pixel wider on every side for
// the filtering's sake, clipped to the screen.
Rect Footprint(const plat::ImageRef& pic, int x, int y) {
  if (!pic || pic->Width() <= 0 || pic->Height() <= 0) return {};
  const double left = x - static_cast<double>(pic->HandleX());
  const double top = y - static_cast<double>(pic->HandleY());
  Rect r;
  r.x0 = static_cast<int>(std::max(0.0, std::floor(left) - 1));
  r.y0 = static_cast<int>(std::max(0.0, std::floor(top) - 1));
  r.x1 = static_cast<int>(std::min<double>(plat::kScreenWidth, std::ceil(left + pic->Width()) + 1));
  r.y1 =
      static_cast<int>(std::min<double>(plat::kScreenHeight, std::ceil(top + pic->Height()) + 1));
  if (r.Empty()) return {};
  return r;
}

Rect Bounds(const plat::ImageRef& image, const plat::ImageRef& shadow, int x, int y) {
  Rect r = Footprint(image, x, y);
  r.Add(Footprint(shadow, x, y));
  return r;
}

Rect Bounds(const Drawn& d) { return d.brush ? Bounds(d.image, d.shadow, d.x, d.y) : Rect{}; }
Rect Bounds(const TObject& o) {
  return o.brush ? Bounds(o.brush->image, o.brush->shadow, o.x, o.y) : Rect{};
}

// A layout picture that hides everything under it on the whole screen.
bool CoversScreen(const plat::ImageRef& image) {
  if (!image || image->HandleX() != 0 || image->HandleY() != 0) return false;
  if (image->Width() < plat::kScreenWidth || image->Height() < plat::kScreenHeight) return false;
  const plat::Pixmap& pm = image->FramePixels(0);
  if (pm.width < plat::kScreenWidth || pm.height < plat::kScreenHeight) return false;
  for (int y = 0; y < plat::kScreenHeight; ++y) {
    const std::uint8_t* p = pm.At(0, y);
    for (int x = 0; x < plat::kScreenWidth; ++x) {
      if (p[x * 4 + 3] != 255) return false;
    }
  }
  return true;
}

class GardenLayer {
 public:
  void Draw();
  void Drop() {
    canvas_.Clear();
    drawn_.clear();
    background_.reset();
  }

 private:
  bool Usable();
  // The rectangles where the garden differs from what the layer holds;
  // false when the whole layer has to be drawn again.
  bool Changes(std::vector<Rect>& rects) const;
  void Redraw(const Rect* only);

  plat::Canvas canvas_;
  std::vector<Drawn> drawn_;
  std::weak_ptr<plat::Image> background_;
  int r_ = -1, g_ = -1, b_ = -1;
  // Pictures already looked at for CoversScreen.
  std::weak_ptr<plat::Image> checked_;
  bool covers_ = false;
};

GardenLayer gLayer;

bool GardenLayer::Usable() {
  const plat::ImageRef& image = bgManager->image;
  if (!image) return false;
  if (checked_.lock() != image) {
    checked_ = image;
    covers_ = CoversScreen(image);
  }
  if (!covers_) return false;
  float sx, sy;
  plat::GetScale(sx, sy);
  // Alpha is clamped to 1 when drawing.
  if (sx != 1.0f || sy != 1.0f || !(plat::GetAlpha() >= 1.0f)) return false;
  return true;
}

bool GardenLayer::Changes(std::vector<Rect>& rects) const {
  const std::vector<TObject>& now = garden->objects;
  const size_t oldN = drawn_.size(), newN = now.size();
  size_t head = 0;
  while (head < oldN && head < newN && drawn_[head].Same(now[head])) ++head;
  size_t tail = 0;
  while (tail < oldN - head && tail < newN - head &&
         drawn_[oldN - 1 - tail].Same(now[newN - 1 - tail])) {
    ++tail;
  }
  // In between, match what stayed in order; what went and what came are
  // the only changes when the rest keeps its order.
  using K = decltype(Key(now[0]));
  std::map<K, int> oldLeft, newLeft;
  for (size_t i = head; i < oldN - tail; ++i) ++oldLeft[drawn_[i].Key()];
  for (size_t j = head; j < newN - tail; ++j) ++newLeft[Key(now[j])];
  std::vector<Rect> found;
  size_t i = head, j = head;
  bool ordered = true;
  while (i < oldN - tail || j < newN - tail) {
    if (i < oldN - tail && j < newN - tail && drawn_[i].Same(now[j])) {
      --oldLeft[drawn_[i].Key()];
      --newLeft[Key(now[j])];
      ++i;
      ++j;
    } else if (j < newN - tail && oldLeft[Key(now[j])] == 0) {
      found.push_back(Bounds(now[j]));  // came
      --newLeft[Key(now[j])];
      ++j;
    } else if (i < oldN - tail && newLeft[drawn_[i].Key()] == 0) {
      found.push_back(Bounds(drawn_[i]));  // went
      --oldLeft[drawn_[i].Key()];
      ++i;
    } else {
      ordered = false;  // the same objects in another order
      break;
    }
  }
  if (!ordered) {
    Rect all;
    for (size_t k = head; k < oldN - tail; ++k) all.Add(Bounds(drawn_[k]));
    for (size_t k = head; k < newN - tail; ++k) all.Add(Bounds(now[k]));
    found = {all};
  }
  for (const Rect& f : found) plat::AddMerged(rects, f);
  long long area = 0;
  for (const Rect& r : rects) area += r.Area();
  // Past half the screen one whole redraw is cheaper.
  return rects.size() <= 16 &&
         area * 2 <= static_cast<long long>(plat::kScreenWidth) * plat::kScreenHeight;
}

void GardenLayer::Redraw(const Rect* only) {
  if (only) plat::SetViewport(only->x0, only->y0, only->x1 - only->x0, only->y1 - only->y0);
  // The layout covers every pixel, so nothing under it needs clearing.
  bgManager->DrawBackground();
  auto inside = [&](const TObject& o) {
    if (!only) return true;
    const Rect b = Bounds(o);
    return !b.Empty() && b.x0 < only->x1 && only->x0 < b.x1 && b.y0 < only->y1 && only->y0 < b.y1;
  };
  // DrawObjects' three passes, leaving out what lies elsewhere.
  const std::vector<TObject>& objects = garden->objects;
  std::vector<const TObject*> here;
  here.reserve(only ? 64 : objects.size());
  for (const TObject& o : objects) {
    if (inside(o)) here.push_back(&o);
  }
  for (const TObject* o : here) {
    if (o->IsPath()) o->paintObject(0);
  }
  for (const TObject* o : here) o->paintObject(1);
  for (const TObject* o : here) {
    if (!o->IsPath()) o->paintObject(0);
  }
  if (only) plat::SetViewport(0, 0, plat::kScreenWidth, plat::kScreenHeight);
}

void GardenLayer::Draw() {
  int vx, vy, vw, vh;
  plat::GetViewport(vx, vy, vw, vh);
  const bool fullView = vx == 0 && vy == 0 && vw == plat::kScreenWidth && vh == plat::kScreenHeight;
  if (!fullView || !Usable()) {
    bgManager->DrawBackground();
    garden->DrawObjects();
    return;
  }
  int r, g, b;
  plat::GetColor(r, g, b);
  const bool sameLook =
      canvas_.Ready() && background_.lock() == bgManager->image && r == r_ && g == g_ && b == b_;
  std::vector<Rect> rects;
  const bool partial = sameLook && Changes(rects);
  if (!partial || !rects.empty()) {
    const plat::Blend blend = plat::GetBlend();
    if (!canvas_.Begin()) {
      bgManager->DrawBackground();
      garden->DrawObjects();
      return;
    }
    if (partial) {
      for (const Rect& rect : rects) Redraw(&rect);
    } else {
      Redraw(nullptr);
    }
    canvas_.End();
    // Drawing the objects may have changed these; the screen's own drawing
    // below starts from where the caller left them.
    plat::SetBlend(blend);
    plat::SetAlpha(1.0f);
    drawn_.clear();
    drawn_.reserve(garden->objects.size());
    for (const TObject& o : garden->objects) drawn_.push_back(Record(o));
    background_ = bgManager->image;
    r_ = r;
    g_ = g;
    b_ = b;
  }
  canvas_.Copy(0, 0);
  // What DrawObjects leaves behind.
  if (!garden->objects.empty()) {
    plat::SetBlend(plat::Blend::Alpha);
    plat::SetAlpha(1.0f);
  }
}

}  // namespace

void DrawGardenScene() { gLayer.Draw(); }

void DropGardenLayer() { gLayer.Drop(); }
