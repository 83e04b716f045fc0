// The brushes ("gfx/brushes/"), their shadows and collision masks, and the
// palette's three-cell icons ("gfx/icons/").
#include <memory>

#include "forge.h"
#include "garden_art.h"
#include "paint.h"

namespace forge {

namespace {

using Paint = std::function<void(cairo_t*, double, double, Rng&)>;

enum class Kind { Path, Flower, Plant, Figure, Fountain };

// Footprint ellipse of the collision mask, in fractions of the picture.
struct Foot {
  double cx, cy, rx, ry;
};

struct BrushDef {
  std::string name;  // under gfx/brushes/, without extension
  int id;
  int w, h;  // picture size (chosen: the catalogue fixes none)
  Kind kind;
  Foot foot;
  Paint paint;
};

Paint Tree(TreeStyle s, uint32_t leaf) {
  return [=](cairo_t* cr, double w, double h, Rng& r) { PaintTree(cr, w, h, r, s, Hex(leaf)); };
}
Paint Bush(uint32_t leaf, int bloom, int count) {
  return [=](cairo_t* cr, double w, double h, Rng& r) {
    Rgb b = Hex(static_cast<uint32_t>(bloom));
    PaintBush(cr, w, h, r, Hex(leaf), bloom >= 0 ? &b : nullptr, count);
  };
}
Paint Flower(FlowerStyle s, uint32_t petal, uint32_t centre) {
  return [=](cairo_t* cr, double w, double h, Rng& r) {
    PaintFlower(cr, w, h, r, s, Hex(petal), Hex(centre));
  };
}
Paint Bouquet(FlowerStyle s, std::vector<uint32_t> cs) {
  return [=](cairo_t* cr, double w, double h, Rng& r) {
    std::vector<Rgb> v;
    for (auto c : cs) v.push_back(Hex(c));
    PaintBouquet(cr, w, h, r, v, s);
  };
}
Paint Gnome(uint32_t hat, uint32_t shirt, int prop) {
  return [=](cairo_t* cr, double w, double h, Rng& r) {
    PaintGnome(cr, w, h, r, Hex(hat), Hex(shirt), prop);
  };
}
Paint Balloons(std::vector<uint32_t> cs) {
  return [=](cairo_t* cr, double w, double h, Rng& r) {
    std::vector<Rgb> v;
    for (auto c : cs) v.push_back(Hex(c));
    PaintBalloons(cr, w, h, r, v);
  };
}
Paint Fountain(int style) {
  return [=](cairo_t* cr, double w, double h, Rng& r) { PaintFountain(cr, w, h, r, style); };
}

constexpr Foot kTreeFoot{0.5, 0.93, 0.16, 0.05};
constexpr Foot kBushFoot{0.5, 0.85, 0.38, 0.12};
constexpr Foot kFlowerFoot{0.5, 0.9, 0.3, 0.09};
constexpr Foot kBouquetFoot{0.5, 0.85, 0.36, 0.12};
constexpr Foot kFigureFoot{0.5, 0.94, 0.36, 0.05};
constexpr Foot kFountainFoot{0.5, 0.78, 0.47, 0.18};

// Sizes fit the 1024x768 garden: flowers 30-60 px, bouquets and bushes
// 60-120, trees 120-220, fountains 150-220, gnomes 45-75, balloons ~60x110.
std::vector<BrushDef> Brushes() {
  std::vector<BrushDef> b = {
      {"fontanna3", 5, 180, 170, Kind::Fountain, kFountainFoot, Fountain(1)},
      {"fontanna1", 6, 200, 180, Kind::Fountain, kFountainFoot, Fountain(2)},
      {"fontanna2", 7, 170, 200, Kind::Fountain, kFountainFoot, Fountain(3)},
      {"krasnal3", 1, 50, 72, Kind::Figure, kFigureFoot, Gnome(0xd8342c, 0x3a6fc4, 1)},
      {"krasnal1", 2, 54, 74, Kind::Figure, kFigureFoot, Gnome(0xe0452a, 0x3f9a3a, 2)},
      {"krasnal2", 3, 48, 70, Kind::Figure, kFigureFoot, Gnome(0x2f68c8, 0xc8342c, 3)},
      {"krasnal4", 4, 60, 75, Kind::Figure, kFigureFoot, Gnome(0xf0a020, 0x8a4cc0, 0)},
      {"balony1",
       100,
       62,
       112,
       Kind::Figure,
       {0.5, 0.95, 0.2, 0.04},
       Balloons({0xe8383c, 0xf6d23a, 0x3a8ee8})},
      {"balony2",
       101,
       70,
       110,
       Kind::Figure,
       {0.5, 0.95, 0.2, 0.04},
       Balloons({0xff77b4, 0x52c452, 0xff9a2a, 0x9a5ae0})},
      {"drzewko6", 8, 130, 180, Kind::Plant, kTreeFoot, Tree(TreeStyle::Round, 0x4caf50)},
      {"drzewko1", 9, 120, 165, Kind::Plant, kTreeFoot, Tree(TreeStyle::Fruit, 0x5cb046)},
      {"drzewko22", 10, 100, 170, Kind::Plant, kTreeFoot, Tree(TreeStyle::Conifer, 0x2e7d4f)},
      {"drzewko5", 11, 150, 200, Kind::Plant, kTreeFoot, Tree(TreeStyle::Blossom, 0x6dbb4a)},
      {"krzew czerw1", 12, 100, 85, Kind::Plant, kBushFoot, Bush(0xa8283c, -1, 0)},
      {"krzew4", 13, 90, 78, Kind::Plant, kBushFoot, Bush(0x3f9a48, 0xa05ad8, 10)},
      {"drzewko4", 14, 160, 210, Kind::Plant, kTreeFoot, Tree(TreeStyle::Weeping, 0x7cbf4a)},
      {"drzewko3", 15, 115, 175, Kind::Plant, kTreeFoot, Tree(TreeStyle::Birch, 0x8ccf4a)},
      {"krzew3", 16, 110, 92, Kind::Plant, kBushFoot, Bush(0x4a9e3a, 0xffd23a, 14)},
      {"bukiet1", 21, 70, 66, Kind::Flower, kBouquetFoot,
       Bouquet(FlowerStyle::Rose, {0xe8384a, 0xff8ab0, 0xd02050})},
      {"bukiet3", 22, 80, 72, Kind::Flower, kBouquetFoot,
       Bouquet(FlowerStyle::Tulip, {0xff5a3a, 0xffd23a, 0xd84ac8, 0xff8a2a})},
      {"bukiet2", 23, 76, 70, Kind::Flower, kBouquetFoot,
       Bouquet(FlowerStyle::Daisy, {0xffffff, 0x8ab8ff, 0xfff27a})},
      {"kwiat13", 24, 44, 56, Kind::Flower, kFlowerFoot,
       Flower(FlowerStyle::Tulip, 0xe8303a, 0xffd23a)},
      {"kwiat12", 25, 40, 52, Kind::Flower, kFlowerFoot,
       Flower(FlowerStyle::Daisy, 0xffffff, 0xffc21a)},
      {"kwiat3", 26, 34, 46, Kind::Flower, kFlowerFoot,
       Flower(FlowerStyle::Bell, 0x6a8ef0, 0xffffff)},
      {"kwiat1", 27, 38, 44, Kind::Flower, kFlowerFoot,
       Flower(FlowerStyle::Star, 0xff7ac0, 0xffe04a)},
      {"kwiat4", 28, 40, 50, Kind::Flower, kFlowerFoot,
       Flower(FlowerStyle::Poppy, 0xf03a2a, 0x222222)},
      {"kwiat9", 29, 32, 44, Kind::Flower, kFlowerFoot,
       Flower(FlowerStyle::Daisy, 0xffe03a, 0xc0601a)},
      {"kwiat8", 30, 36, 48, Kind::Flower, kFlowerFoot,
       Flower(FlowerStyle::Rose, 0xff9a3a, 0xffd23a)},
      {"krzew2", 31, 120, 100, Kind::Plant, kBushFoot, Bush(0x3d8a3a, 0xe0283a, 16)},
      {"krzew1", 32, 100, 90, Kind::Plant, kBushFoot, Bush(0x6a9a5a, 0x9a6ae8, 24)},
      {"slonek",
       33,
       70,
       130,
       Kind::Plant,
       {0.5, 0.95, 0.2, 0.04},
       [](cairo_t* cr, double w, double h, Rng& r) { PaintSunflower(cr, w, h, r); }},
      {"biale_kwiaty", 34, 110, 90, Kind::Plant, kBushFoot, Bush(0x4a9a3e, 0xffffff, 26)},
  };
  // Path rings: every tile slightly different so a laid path looks natural.
  for (int i = 1; i <= 9; ++i)
    b.push_back({"kamyki" + std::to_string(i),
                 999 + i,
                 56 + (i % 3) * 3,
                 46 + (i % 2) * 3,
                 Kind::Path,
                 {},
                 [](cairo_t* cr, double w, double h, Rng& r) {
                   PaintPebbles(cr, w, h, r, 16, Hex(0xd8d0c0));
                 }});
  for (int i = 1; i <= 3; ++i)
    b.push_back(
        {"jasnaDroga" + std::to_string(i),
         1099 + i,
         70 + i * 2,
         58 - i,
         Kind::Path,
         {},
         [](cairo_t* cr, double w, double h, Rng& r) { PaintEarth(cr, w, h, r, Hex(0xdcc08e)); }});
  for (int i = 1; i <= 3; ++i)
    b.push_back(
        {"ciemnaDroga" + std::to_string(i),
         1199 + i,
         72 + i,
         56 + i,
         Kind::Path,
         {},
         [](cairo_t* cr, double w, double h, Rng& r) { PaintEarth(cr, w, h, r, Hex(0x80583a)); }});
  for (int i = 1; i <= 3; ++i)
    b.push_back({"kamienista" + std::to_string(i),
                 1299 + i,
                 74 + i * 2,
                 60 + (i % 2) * 4,
                 Kind::Path,
                 {},
                 [](cairo_t* cr, double w, double h, Rng& r) { PaintFlagstones(cr, w, h, r); }});
  for (int i = 1; i <= 11; ++i)
    b.push_back({"kamyczek" + std::to_string(i),
                 1399 + i,
                 24 + (i % 4) * 2,
                 20 + (i % 3) * 2,
                 Kind::Path,
                 {},
                 [i](cairo_t* cr, double w, double h, Rng& r) {
                   PaintPebbles(cr, w, h, r, 1 + i % 3, Hex(0xc8c4bc));
                 }});
  return b;
}

std::unique_ptr<Canvas> RenderArt(const BrushDef& d) {
  auto c = std::make_unique<Canvas>(d.w, d.h);
  Rng rng("brush/" + d.name);
  d.paint(c->cr(), d.w, d.h, rng);
  return c;
}

// Soft shadow cast to the right and back: the silhouette flattened onto the
// ground at the footprint and sheared. It may reach past the picture's right
// edge, so the shadow picture is wider than the object.
void WriteShadow(const BrushDef& d, const Canvas& art) {
  double base = d.h * d.foot.cy;
  const double shear = 0.55, squash = 0.32;
  int sw = d.w + int(base * shear * squash * 2) + 8;
  Canvas s(sw, d.h);
  cairo_matrix_t m;
  cairo_matrix_init(&m, 1, 0, -shear, squash, shear * base, base * (1 - squash));
  cairo_save(s.cr());
  cairo_transform(s.cr(), &m);
  cairo_set_source_surface(s.cr(), art.surface(), 0, 0);
  cairo_paint(s.cr());
  cairo_restore(s.cr());
  // the foot itself darkens the ground a little
  Ellipse(s.cr(), d.w * d.foot.cx, base, d.w * d.foot.rx * 1.2,
          std::max(3.0, d.h * d.foot.ry * 1.3));
  Set(s.cr(), {0, 0, 0});
  cairo_fill(s.cr());
  Silhouette(s.surface(), {0.05, 0.1, 0.02}, 0.42);
  Blur(s.surface(), 2, 3);
  SavePng(s, "gfx/brushes/" + d.name + "-sh.png");
}

void WriteMask(const BrushDef& d) {
  Canvas m(d.w, d.h);
  cairo_t* cr = m.cr();
  Ellipse(cr, d.w * d.foot.cx, d.h * d.foot.cy, std::max(2.0, d.w * d.foot.rx),
          std::max(2.0, d.h * d.foot.ry));
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  Set(cr, Hex(0xff00ff));
  cairo_fill(cr);
  SavePng(m, "gfx/brushes/" + d.name + "-col.png");
}

void WriteBrush(const BrushDef& d) {
  auto art = RenderArt(d);
  SavePng(*art, "gfx/brushes/" + d.name + ".png");
  if (d.kind == Kind::Path) return;  // a path tile is its own mask, without shadow
  WriteShadow(d, *art);
  WriteMask(d);
}

// --- palette icons -------------------------------------------------------------
using IconPaint = std::function<void(const Canvas&)>;  // paints the icon's cell content

// Blits a picture into a w x h box, scaled to fit, standing on the bottom.
void Fit(const Canvas& dst, const Canvas& src, double x, double y, double w, double h) {
  double k = std::min(w / src.w(), h / src.h());
  dst.Blit(src, x + (w - src.w() * k) / 2, y + h - src.h() * k, k, k);
}

IconPaint OfBrush(const std::vector<BrushDef>& all, int id) {
  for (const auto& d : all)
    if (d.id == id)
      return [d](const Canvas& c) {
        auto art = RenderArt(d);
        Fit(c, *art, 4, 4, c.w() - 8, c.h() - 8);
      };
  return [](const Canvas&) {};
}

// A heap of path material for the path-pile items. It rises to a fifth of
// the cell from the top, so the picture fills the cell the player aims at.
IconPaint Pile(uint32_t tone, int pebbles, bool flag) {
  return [=](const Canvas& c) {
    cairo_t* cr = c.cr();
    Rng rng("pile" + std::to_string(tone));
    double w = c.w(), h = c.h();
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.04, h * 0.92);
    cairo_curve_to(cr, w * 0.16, h * 0.5, w * 0.3, h * 0.2, w * 0.5, h * 0.2);
    cairo_curve_to(cr, w * 0.7, h * 0.2, w * 0.84, h * 0.5, w * 0.96, h * 0.92);
    cairo_curve_to(cr, w * 0.7, h * 0.99, w * 0.3, h * 0.99, w * 0.04, h * 0.92);
    cairo_close_path(cr);
    FillLit(cr, w * 0.42, h * 0.45, w * 0.55, Hex(tone), true);
    cairo_path_t* heap = cairo_copy_path(cr);
    // grains stay inside the heap's outline
    cairo_save(cr);
    cairo_clip(cr);
    for (int i = 0; i < int(w * h / 50); ++i) {
      double x = rng.Range(0.08, 0.92) * w, y = rng.Range(0.22, 0.95) * h;
      cairo_arc(cr, x, y, rng.Range(0.5, 1.5), 0, 2 * kPi);
      Set(cr, rng.Uni() < 0.5 ? Hex(tone).Dark(0.3) : Hex(tone).Light(0.3), 0.7);
      cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, heap);
    cairo_path_destroy(heap);
    Stroke(cr, Hex(tone).Dark(0.5), 1.5, 1, Pen::Sharp);
    if (pebbles > 0) {
      Canvas p(int(w * 0.66), int(h * 0.5));
      PaintPebbles(p.cr(), p.w(), p.h(), rng, pebbles, Hex(0xe0d8c8));
      c.Blit(p, w * 0.17, h * 0.32);
    }
    if (flag) {
      Canvas p(int(w * 0.56), int(h * 0.42));
      PaintFlagstones(p.cr(), p.w(), p.h(), rng);
      c.Blit(p, w * 0.22, h * 0.34);
    }
  };
}

// Grows the picture's opaque area by r pixels (the largest alpha nearby),
// so a highlight drawn from it stays solid beyond the icon's soft edges.
void Dilate(cairo_surface_t* s, int r) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s) / 4;
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  std::vector<uint32_t> src(px, px + static_cast<size_t>(stride) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t best = src[y * stride + x];
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          int sx = x + dx, sy = y + dy;
          if (dx * dx + dy * dy > r * r || sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          uint32_t v = src[sy * stride + sx];
          if ((v >> 24) > (best >> 24)) best = v;
        }
      px[y * stride + x] = best;
    }
  cairo_surface_mark_dirty(s);
}

// A strip of three cells: normal, highlighted, backing plate.
void WriteIcon(const std::string& name, int w, int h, const IconPaint& paint) {
  Canvas content(w, h);
  paint(content);
  Canvas strip(3 * w, h);
  cairo_t* cr = strip.cr();
  // frame 0: the icon with a soft dark rim that lifts it off the lawn
  {
    Canvas rim(w, h);
    rim.Blit(content, 0, 0);
    Silhouette(rim.surface(), {0.1, 0.2, 0.05}, 0.6);
    Blur(rim.surface(), 1, 2);
    strip.Blit(rim, 0, 1);
    strip.Blit(content, 0, 0);
  }
  // frame 1: brighter, with a golden glow. The hit test reads this frame, so
  // the glow is solid a little beyond everything frame 0 shows, rim included.
  {
    Canvas glow(w, h);
    glow.Blit(content, 0, 0);
    glow.Blit(content, 0, 1);
    Silhouette(glow.surface(), Hex(0xffe680), 1.0);
    Dilate(glow.surface(), 2);
    Blur(glow.surface(), 1, 2);
    for (int i = 0; i < 2; ++i) strip.Blit(glow, w, 0);
    Canvas lit(w, h);
    lit.Blit(content, 0, 0);
    cairo_set_operator(lit.cr(), CAIRO_OPERATOR_ADD);
    lit.Blit(content, 0, 0, 1, 1, 0.22);
    strip.Blit(lit, w, 0);
  }
  // frame 2: a soft round plate under either
  {
    Ellipse(cr, 2 * w + w / 2.0, h / 2.0, w / 2.0 - 2, h / 2.0 - 2);
    FillRadial(cr, 2 * w + w * 0.45, h * 0.4, 1, 2 * w + w / 2.0, h / 2.0, w * 0.6,
               {{0, Hex(0xfffbe6), 0.55}, {0.7, Hex(0xe8f6d0), 0.35}, {1, Hex(0xffffff), 0.0}});
  }
  SavePng(strip, "gfx/icons/" + name + ".png");
}

// Ground bed that the small flower icons of group 5 stand in. t0, t1, t2
// give the bed's upper edge at the left, middle and right of the cell.
IconPaint Bed(double t0, double t1, double t2) {
  return [=](const Canvas& c) {
    Rng rng("bed" + std::to_string(c.w()));
    PaintBed(c.cr(), c.w(), c.h(), rng, t0, t1, t2);
  };
}

}  // namespace

void AddGardenJobs(std::vector<Job>& jobs) {
  auto all = std::make_shared<std::vector<BrushDef>>(Brushes());
  for (size_t i = 0; i < all->size(); ++i) jobs.push_back([all, i] { WriteBrush((*all)[i]); });

  struct IconDef {
    std::string name;
    int w, h;
    IconPaint paint;
  };
  const auto& b = *all;
  auto grassLoad = [](uint32_t c) {
    return [c](const Canvas& cv) {
      Rng r("wozek" + std::to_string(c));
      PaintWheelbarrow(cv.cr(), cv.w(), cv.h(), r, Hex(c), true);
    };
  };
  auto group = [&](std::vector<std::tuple<int, double, double, double>> parts) {
    // (brush id, x, y-bottom, height) in fractions of the cell
    return IconPaint([&b, parts](const Canvas& c) {
      for (auto [id, fx, fb, fh] : parts)
        for (const auto& d : b)
          if (d.id == id) {
            auto art = RenderArt(d);
            double k = fh * c.h() / art->h();
            c.Blit(*art, fx * c.w() - art->w() * k / 2, fb * c.h() - art->h() * k, k, k);
          }
    });
  };
  std::vector<IconDef> icons = {
      {"fontanny", 137, 110, OfBrush(b, 6)},
      {"fontanna1", 184, 144, OfBrush(b, 5)},
      {"fontanna2", 133, 125, OfBrush(b, 6)},
      {"fontanna3", 130, 120, OfBrush(b, 7)},
      {"krasnale", 121, 94, group({{100, 0.3, 0.97, 0.95}, {2, 0.64, 0.97, 0.72}})},
      {"krasnal1", 62, 75, OfBrush(b, 1)},
      {"krasnal2", 65, 75, OfBrush(b, 2)},
      {"krasnal3", 68, 77, OfBrush(b, 3)},
      {"krasnal4", 79, 80, OfBrush(b, 4)},
      {"balony1", 101, 114, OfBrush(b, 100)},
      {"balony2", 99, 111, OfBrush(b, 101)},
      {"krzaczki", 87, 80, group({{8, 0.36, 0.96, 0.92}, {16, 0.66, 0.97, 0.5}})},
      {"krzaczek1", 79, 111, OfBrush(b, 8)},
      {"krzaczek2", 81, 106, OfBrush(b, 9)},
      {"krzaczek3", 83, 94, OfBrush(b, 10)},
      {"krzaczek4", 78, 88, OfBrush(b, 11)},
      {"krzaczek5", 112, 100, OfBrush(b, 12)},
      {"krzaczek6", 82, 93, OfBrush(b, 13)},
      {"krzaczek7", 92, 93, OfBrush(b, 14)},
      {"krzaczek8", 108, 77, OfBrush(b, 15)},
      {"krzaczek9", 104, 104, OfBrush(b, 16)},
      {"kupy", 163, 153,
       [](const Canvas& c) {
         Canvas a(100, 88), d(94, 82), e(92, 74);
         Pile(0x80583a, 0, false)(a);
         Pile(0xdcc08e, 0, false)(d);
         Pile(0xb8a890, 9, false)(e);
         c.Blit(a, 4, 30);
         c.Blit(d, 64, 40);
         c.Blit(e, 34, 76);
       }},
      {"kupa1", 120, 76, Pile(0x80583a, 0, false)},
      {"kupa2", 130, 96, Pile(0xdcc08e, 0, false)},
      {"kupa3", 121, 101, Pile(0xb8a890, 12, false)},
      {"kupa4", 144, 137, Pile(0x9a8a70, 0, true)},
      // three of the small stones, darker than on the lawn and filling the
      // narrow cell, so they stand out on the pale plate
      {"kamyczki", 27, 56,
       [](const Canvas& c) {
         Rng r("kamyczki");
         const uint32_t tones[] = {0x8e8a82, 0xa0968a, 0x848a90};
         for (int i = 0; i < 3; ++i)
           PaintStone(c.cr(), 13.5 + (i == 1 ? 1 : -1) * 1.5, 12 + i * 16, 9.5, 6.8, Hex(tones[i]),
                      r);
       }},
      {"kwiatki", 81, 81,
       group({{24, 0.28, 0.95, 0.7}, {27, 0.55, 0.95, 0.6}, {25, 0.78, 0.97, 0.66}})},
      {"kwiatek1", 74, 74, OfBrush(b, 21)},
      {"kwiatek2", 85, 83, OfBrush(b, 22)},
      {"kwiatek3", 85, 80, OfBrush(b, 23)},
      {"kwiatek4", 67, 72, OfBrush(b, 24)},
      {"kwiatek5", 63, 68, OfBrush(b, 25)},
      {"kwiatek6", 37, 46, OfBrush(b, 26)},
      {"kwiatek7", 46, 43, OfBrush(b, 27)},
      {"kwiatek8", 47, 49, OfBrush(b, 28)},
      {"kwiatek9", 36, 46, OfBrush(b, 29)},
      {"kwiatek10", 38, 50, OfBrush(b, 30)},
      // Beds drawn over the lower part of the small flower items 6-7 and
      // 8-10, so those flowers look planted; their tops follow the flowers.
      {"kwiatek6-7", 97, 37, Bed(16, 17, 15)},
      {"kwiatek8-9-10", 128, 69, Bed(23, 37, 49)},
      {"kwiaty", 126, 123, group({{33, 0.3, 0.97, 0.95}, {31, 0.66, 0.97, 0.6}})},
      {"kwiat1", 130, 102, OfBrush(b, 31)},
      {"kwiat2", 87, 80, OfBrush(b, 32)},
      {"kwiat3", 122, 135, OfBrush(b, 33)},
      {"kwiat4", 131, 97, OfBrush(b, 34)},
      // the group head: three rolls of turf, one for each grass
      {"wozki", 175, 114,
       [](const Canvas& c) {
         Rng r("wozki");
         PaintWheelbarrow(c.cr(), c.w(), c.h(), r, Hex(0x4caf3a), true);
         const uint32_t turf[] = {0x2f8a5a, 0xa8b84a, 0x4caf3a};
         for (int i = 0; i < 3; ++i) {
           double x = c.w() * (0.3 + 0.17 * i), y = c.h() * 0.3 - (i == 1 ? 6 : 0);
           cairo_t* cr = c.cr();
           Ellipse(cr, x, y, 16, 11);
           FillLit(cr, x, y, 16, Hex(turf[i]), true);
           Stroke(cr, Hex(turf[i]).Dark(0.5), 1.2);
           Ellipse(cr, x + 9, y + 2, 6, 8);
           Set(cr, Hex(0x8a5a2a));
           cairo_fill(cr);
         }
       }},
      {"wozek1", 166, 104, grassLoad(0x4caf3a)},
      {"wozek2", 187, 156, grassLoad(0xa8b84a)},
      {"wozek3", 162, 159, grassLoad(0x2f8a5a)},
  };
  for (auto& ic : icons) jobs.push_back([ic, all] { WriteIcon(ic.name, ic.w, ic.h, ic.paint); });
}

}  // namespace forge
