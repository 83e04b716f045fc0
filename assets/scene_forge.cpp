// The six garden layouts ("gfx/backgrounds/*": three grass variants and a
// mask each), the title-screen scenery and the loading picture.
#include <memory>

#include "forge.h"
#include "garden_art.h"
#include "paint.h"

namespace forge {

namespace {

// The screen size in pixels. The layouts, their masks and the title pieces are laid out in this
// space, and the coordinates in ButtonBands assume it.
constexpr int kW = 1024, kH = 768;

// --- value noise ------------------------------------------------------------
class Noise {
 public:
  // Fills a 256 x 256 lattice with values from one seeded Rng, so a seed fixes the whole field.
  explicit Noise(uint64_t seed) {
    Rng r(seed);
    for (auto& v : grid_) v = static_cast<float>(r.Uni());
  }
  // Value noise: the four lattice values around (x, y) are blended with the smoothstep t²(3 − 2t),
  // first along x and then along y. Indices wrap with & 255, so the field repeats every 256 units,
  // negative coordinates included. For x = 2.5 the weight s(0.5) = 0.5 takes the middle of the two
  // lattice values.
  double At(double x, double y) const {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    double fx = x - xi, fy = y - yi;
    auto g = [&](int a, int b) { return grid_[(a & 255) + 256 * (b & 255)]; };
    auto s = [](double t) { return t * t * (3 - 2 * t); };
    double a = g(xi, yi) + (g(xi + 1, yi) - g(xi, yi)) * s(fx);
    double b = g(xi, yi + 1) + (g(xi + 1, yi + 1) - g(xi, yi + 1)) * s(fx);
    return a + (b - a) * s(fy);
  }
  // Each octave halves the amplitude, multiplies the frequency by 2.03 and shifts x by 17·i, so
  // the octaves' lattices do not line up at the origin. With oct = 4 the weights are 0.5, 0.25,
  // 0.125 and 0.0625, which sum to 0.9375.
  double Fbm(double x, double y, int oct) const {
    double sum = 0, amp = 0.5, f = 1;
    for (int i = 0; i < oct; ++i, amp *= 0.5, f *= 2.03) sum += amp * At(x * f + i * 17, y * f);
    return sum;
  }

 private:
  // The grid takes 256 KiB of floats; PaintGrass keeps its Noise on the heap.
  float grid_[256 * 256];
};

struct GrassLook {
  Rgb dark, light, accent;
  // accentAmount is only tested for being above zero; the strength of each patch comes from the
  // noise in PaintGrass.
  double accentAmount;  // dry patches, leaves ...
  uint32_t petal;       // tiny flowers in the sward
  int petals;
};

// Indexed by the variant passed to PaintGrass: WriteLayout uses all three looks, the title meadow
// only the first.
const GrassLook kGrass[3] = {
    {Hex(0x3f8f2a), Hex(0x8fd04e), Hex(0x6fc040), 0.0, 0xffffff, 260},   // lush
    {Hex(0x6a9a2a), Hex(0xcfe070), Hex(0xe0c070), 0.3, 0xffe040, 180},   // high summer
    {Hex(0x2f7a3a), Hex(0x78c070), Hex(0xc86a2a), 0.25, 0xc080ff, 220},  // autumn tinge
};

void PaintGrass(const Canvas& c, int variant, uint64_t seed) {
  const GrassLook& g = kGrass[variant];
  auto noise = std::make_unique<Noise>(seed + variant * 101);
  // The lawn is written straight into the surface memory. The flush comes first so cairo's pending
  // drawing lands, and the surface is marked dirty afterwards so cairo sees the new pixels before
  // blades are drawn over them.
  cairo_surface_flush(c.surface());
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(c.surface()));
  int stride = cairo_image_surface_get_stride(c.surface()) / 4;
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x) {
      // Broad shading comes from four octaves at a scale of 160 by 120 px, plus a fine layer whose
      // cells are 3 px wide and 1.5 px tall.
      double n = noise->Fbm(x / 160.0, y / 120.0, 4);
      double fine = noise->At(x / 3.0 + 500, y / 1.5 + 300);
      // With both noises at 0.5 the tone is t = 0.25, a quarter of the way from dark to light. n
      // counts four times as much as fine (1.4 against 0.35).
      double t = std::clamp(0.25 + (n - 0.5) * 1.4 + (fine - 0.5) * 0.35, 0.0, 1.0);
      Rgb col = g.dark.Mix(g.light, t);
      double patch = noise->Fbm(x / 90.0 + 40, y / 70.0 + 9, 3);
      // Patches start where a third noise passes 0.62 and mix in the accent by (patch − 0.62)·2.2;
      // for example, patch = 0.8 gives 0.396.
      if (g.accentAmount > 0 && patch > 0.62) col = col.Mix(g.accent, (patch - 0.62) * 2.2);
      // a gentle light from the top-left
      col = col.Light(0.06 * (1 - (x + y) / double(c.w() + c.h())));
      auto b = [](double v) { return uint32_t(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
      // Channels are rounded to 0..255 and packed as ARGB with alpha 255, so no premultiplying is
      // needed.
      px[y * stride + x] = 0xff000000u | (b(col.r) << 16) | (b(col.g) << 8) | b(col.b);
    }
  cairo_surface_mark_dirty(c.surface());
  cairo_t* cr = c.cr();
  // A second Rng scatters the blades, dots and leaves. The variant shifts its seed, so the three
  // lawns of one layout differ.
  Rng rng(seed * 7 + variant);
  // blades
  for (int i = 0; i < c.w() * c.h() / 60; ++i) {
    double x = rng.Uni() * c.w(), y = rng.Uni() * c.h();
    double len = rng.Range(3, 7);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + rng.Range(-1.5, 1.5), y - len);
    Stroke(cr, rng.Uni() < 0.5 ? g.light.Light(0.2) : g.dark.Dark(0.15), 1, 0.35, Pen::Sharp);
  }
  for (int i = 0; i < g.petals; ++i) {
    double x = rng.Uni() * c.w(), y = rng.Uni() * c.h();
    cairo_arc(cr, x, y, rng.Range(1, 1.8), 0, 2 * kPi);
    Set(cr, Hex(g.petal), 0.85);
    cairo_fill(cr);
  }
  if (variant == 2)
    for (int i = 0; i < 160; ++i) {  // fallen leaves
      double x = rng.Uni() * c.w(), y = rng.Uni() * c.h();
      Ellipse(cr, x, y, 4, 2, rng.Uni() * 2 * kPi);
      Set(cr, Hex(0xe08a2a).Mix(Hex(0xc83a1a), rng.Uni()), 0.9);
      cairo_fill(cr);
    }
}

// --- scene pieces -------------------------------------------------------------
// The scenery's drawn lines end square.
void Line(cairo_t* cr, const Rgb& c, double w, double a = 1) { Stroke(cr, c, w, a, Pen::Flat); }

void House(cairo_t* cr, double x, double y, double w, double h, const Rgb& wall, const Rgb& roof) {
  // The roof fills the upper half of h and the wall the lower half. The roof is a trapezoid 10 px
  // inside the wall at its ridge and 12 px beyond it at the eaves, which reach 6 px below the
  // wall's top edge.
  double roofH = h * 0.5;
  // front wall
  cairo_rectangle(cr, x, y + roofH, w, h - roofH);
  // Shade keeps the path, so the following Line strokes the same outline.
  Shade(cr, x, 0, x + w, 0, wall);
  Line(cr, wall.Dark(0.5), 2);
  // roof seen from above at an angle
  cairo_new_path(cr);
  cairo_move_to(cr, x - 12, y + roofH + 6);
  cairo_line_to(cr, x + 10, y);
  cairo_line_to(cr, x + w - 10, y);
  cairo_line_to(cr, x + w + 12, y + roofH + 6);
  cairo_close_path(cr);
  Shade(cr, 0, y, 0, y + roofH, roof);
  Line(cr, roof.Dark(0.5), 2);
  // Each shingle line spans the roof at its height. Its ends move out by 22·f, following the
  // slanted sides from x + 10 toward x − 12.
  for (double ty = y + 10; ty < y + roofH; ty += 10) {
    double f = (ty - y) / roofH;
    cairo_move_to(cr, x + 10 - 22 * f, ty);
    cairo_line_to(cr, x + w - 10 + 22 * f, ty);
    Line(cr, roof.Dark(0.3), 1, 0.6);
  }
  // door and windows
  double wy = y + roofH + (h - roofH) * 0.25;
  cairo_rectangle(cr, x + w * 0.45, y + roofH + (h - roofH) * 0.3, w * 0.14, (h - roofH) * 0.7);
  Shade(cr, 0, 0, 0, y + h, Hex(0x8a5a2a));
  Line(cr, Hex(0x4a2a10), 1.5);
  for (double fx : {0.12, 0.7}) {
    cairo_rectangle(cr, x + w * fx, wy, w * 0.18, (h - roofH) * 0.4);
    Shade(cr, 0, wy, 0, wy + 30, Hex(0x9ad0f0));
    Line(cr, Hex(0xffffff), 3);
    // A brown sill under each window carries four dots that alternate yellow and pink.
    cairo_rectangle(cr, x + w * fx - 2, wy + (h - roofH) * 0.4, w * 0.18 + 4, 6);
    Set(cr, Hex(0x8a5a2a));
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) {
      cairo_arc(cr, x + w * fx + 4 + i * w * 0.045, wy + (h - roofH) * 0.4 - 1, 3, 0, 2 * kPi);
      Set(cr, i % 2 ? Hex(0xff5a7a) : Hex(0xffd23a));
      cairo_fill(cr);
    }
  }
}

void Fence(cairo_t* cr, double x0, double x1, double y, double h) {
  Rgb wood = Hex(0xf4ead8);
  // A picket starts every 18 px while x < x1, so the last one can end up to 12 px past x1. The two
  // rails overhang by 2 px at each end.
  for (double x = x0; x < x1; x += 18) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 6, y - 6);
    cairo_line_to(cr, x + 12, y);
    cairo_line_to(cr, x + 12, y + h);
    cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
    Shade(cr, x, 0, x + 12, 0, wood);
    Line(cr, wood.Dark(0.45), 1.2);
  }
  for (double fy : {0.25, 0.7}) {
    cairo_rectangle(cr, x0 - 2, y + h * fy, x1 - x0 + 4, 5);
    Shade(cr, 0, y + h * fy, 0, y + h * fy + 5, wood.Dark(0.08));
    Line(cr, wood.Dark(0.45), 1);
  }
}

void Hedge(cairo_t* cr, double x0, double x1, double y, double h, Rng& rng) {
  // Blobs are 1.1·h wide but only 0.6·h apart, so neighbours overlap into one hedge. Each blob
  // draws 9 values from rng.
  for (double x = x0; x < x1; x += h * 0.6) {
    BlobPath(cr, x, y + h / 2, h * 0.55, h * 0.5, 9, 0.15, rng);
    FillLit(cr, x, y + h / 2, h * 0.55, Hex(0x3e8a34), true);
    Line(cr, Hex(0x1e5a1c), 1.2, 0.7);
  }
}

void Bench(cairo_t* cr, double x, double y) {
  Rgb wood = Hex(0xb0743a);
  for (int i = 0; i < 3; ++i) {
    cairo_rectangle(cr, x, y + i * 8, 80, 6);
    Shade(cr, 0, y + i * 8, 0, y + i * 8 + 6, wood);
    Line(cr, wood.Dark(0.5), 1);
  }
  for (double fx : {6.0, 68.0}) {
    cairo_rectangle(cr, x + fx, y + 22, 6, 10);
    Set(cr, Hex(0x333333));
    cairo_fill(cr);
  }
}

void Lamp(cairo_t* cr, double x, double y) {
  cairo_rectangle(cr, x - 3, y, 6, 70);
  Shade(cr, x - 3, 0, x + 3, 0, Hex(0x3a4a5a));
  Line(cr, Hex(0x1a2a3a), 1);
  cairo_arc(cr, x, y - 4, 10, 0, 2 * kPi);
  FillRadial(cr, x - 3, y - 7, 1, x, y - 4, 10, {{0, Hex(0xffffe0)}, {1, Hex(0xf0c040)}}, true);
  Line(cr, Hex(0x1a2a3a), 2);
}

void Cobbles(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgb& tone, Rng& rng) {
  // The whole area is first filled with the darker joint colour, so the gaps between stones read
  // as mortar.
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  Set(cr, tone.Dark(0.35));
  cairo_fill(cr);
  for (double y = y0 + 6; y < y1 + 6; y += 13)
    for (double x = x0 + ((int(y) / 13) % 2) * 8; x < x1 + 8; x += 16) {
      cairo_save(cr);
      cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
      // The clip is set and dropped around each stone, so the stones at the edges are cut to the
      // area.
      cairo_clip(cr);
      RoundRect(cr, x - 7, y - 5.5, 14, 11, 4);
      Set(cr, tone.Mix(Hex(0xffffff), rng.Range(-0.1, 0.25)));
      cairo_fill(cr);
      cairo_restore(cr);
    }
}

void Water(cairo_t* cr, double cx, double cy, double rx, double ry, Rng& rng) {
  // The stone rim is a blob 8 px wider and 6 px taller than the water. The two blobs draw separate
  // jitter, so the rim's width varies around the pond.
  BlobPath(cr, cx, cy, rx + 8, ry + 6, 14, 0.06, rng);
  Set(cr, Hex(0x9a8a70));
  cairo_fill(cr);
  BlobPath(cr, cx, cy, rx, ry, 14, 0.06, rng);
  FillLinear(cr, 0, cy - ry, 0, cy + ry, {{0, Hex(0x2a7ab8)}, {1, Hex(0x7ac8f0)}});
  for (int i = 0; i < 12; ++i) {
    double x = cx + rng.Range(-0.7, 0.7) * rx, y = cy + rng.Range(-0.6, 0.6) * ry;
    cairo_move_to(cr, x - 10, y);
    cairo_curve_to(cr, x - 4, y - 3, x + 4, y - 3, x + 10, y);
    Line(cr, {1, 1, 1}, 1.5, 0.5);
  }
  for (int i = 0; i < 3; ++i) {  // lily pads
    double x = cx + rng.Range(-0.5, 0.5) * rx, y = cy + rng.Range(-0.4, 0.5) * ry;
    cairo_move_to(cr, x, y);
    // A pad is a disc with a notch: from the centre, the arc leaves out 0.3 rad on either side of
    // angle 0, and the path closes back to the centre.
    cairo_arc(cr, x, y, 9, 0.3, 2 * kPi - 0.3);
    cairo_close_path(cr);
    Set(cr, Hex(0x4aa03a));
    cairo_fill(cr);
  }
}

void Stall(cairo_t* cr, double x, double y, double w, const Rgb& awning, Rng& rng,
           bool hotdogs = false) {
  // table with produce
  cairo_rectangle(cr, x + 6, y + 50, w - 12, 40);
  Shade(cr, 0, y + 50, 0, y + 90, Hex(0xa0703a));
  Line(cr, Hex(0x5a3a1a), 1.5);
  // `hotdogs` in each loop's condition picks one kind of produce: 11 buns on a 300 px stall, or
  // else w / 12 fruits (15 on a 180 px stall).
  for (int i = 0; hotdogs && i < int(w / 26); ++i) {  // buns with sausages
    double fx = x + 22 + i * 25, fy = y + 62;
    RoundRect(cr, fx - 11, fy - 5, 22, 10, 5);
    Set(cr, Hex(0xe8b870));
    cairo_fill_preserve(cr);
    Line(cr, Hex(0x8a5a2a), 1);
    RoundRect(cr, fx - 12, fy - 2.5, 24, 5, 2.5);
    Set(cr, Hex(0xb0402a));
    cairo_fill(cr);
    cairo_move_to(cr, fx - 8, fy - 1);
    cairo_curve_to(cr, fx - 4, fy - 3, fx, fy + 1, fx + 8, fy - 1);
    Line(cr, Hex(0xf0d030), 1.4);
  }
  for (int i = 0; !hotdogs && i < int(w / 12); ++i) {
    double fx = x + 14 + i * 11 + rng.Range(-1, 1), fy = y + 56 + rng.Range(0, 8);
    cairo_arc(cr, fx, fy, 5.5, 0, 2 * kPi);
    static const uint32_t fruit[] = {0xe83a2a, 0xffa020, 0xffe040, 0x7ac040, 0xa040c0};
    FillLit(cr, fx, fy, 5.5, Hex(fruit[rng.Int(5)]), true);
    Line(cr, {0, 0, 0}, 0.6, 0.4);
  }
  // striped awning
  int stripes = 6;
  // Six stripes, each w / 6 wide, alternate the awning colour and white. Each hangs to y + 40 at
  // its sides and scallops down to about y + 46 in the middle.
  for (int i = 0; i < stripes; ++i) {
    double sx = x + w * i / stripes, ew = w / stripes;
    cairo_new_path(cr);
    cairo_move_to(cr, sx, y);
    cairo_line_to(cr, sx + ew, y);
    cairo_line_to(cr, sx + ew, y + 40);
    cairo_curve_to(cr, sx + ew * 0.7, y + 48, sx + ew * 0.3, y + 48, sx, y + 40);
    cairo_close_path(cr);
    Shade(cr, 0, y, 0, y + 48, i % 2 ? Hex(0xffffff) : awning);
  }
  // The final outline covers only the top 44 px, above the scallops' lowest points.
  cairo_rectangle(cr, x, y, w, 44);
  Line(cr, awning.Dark(0.5), 1.5, 0.7);
}

void Umbrella(cairo_t* cr, double x, double y, double r, const Rgb& a, const Rgb& b) {
  // Eight wedges of π/4 each, the even ones in b and the odd ones in a, each outlined in a
  // darkened a.
  for (int i = 0; i < 8; ++i) {
    cairo_move_to(cr, x, y);
    cairo_arc(cr, x, y, r, i * kPi / 4, (i + 1) * kPi / 4);
    cairo_close_path(cr);
    Set(cr, i % 2 ? a : b);
    cairo_fill_preserve(cr);
    Line(cr, a.Dark(0.5), 1, 0.6);
  }
  cairo_arc(cr, x, y, 3, 0, 2 * kPi);
  Set(cr, Hex(0x333333));
  cairo_fill(cr);
}

void SceneTree(const Canvas& c, double cx, double by, double w, double h, TreeStyle s,
               uint32_t leaf, const std::string& seed) {
  // The tree is painted on its own w x h canvas with an Rng made from `seed`, so its shape does
  // not depend on how much of the layout's rng was used before. It is blitted with its bottom
  // centre at (cx, by).
  Canvas t{int(w), int(h)};
  Rng rng(seed);
  PaintTree(t.cr(), w, h, rng, s, Hex(leaf));
  c.Blit(t, cx - w / 2, by - h);
}

void Flowerbed(cairo_t* cr, double x0, double y0, double x1, double y1, Rng& rng) {
  RoundRect(cr, x0, y0, x1 - x0, y1 - y0, 10);
  Set(cr, Hex(0x6a4426));
  cairo_fill_preserve(cr);
  Line(cr, Hex(0xb0a090), 4);
  // About one flower dot per 90 px² of bed, kept 6 px inside its edge: 160 dots on a 180 x 80 bed.
  for (int i = 0; i < int((x1 - x0) * (y1 - y0) / 90); ++i) {
    double x = rng.Range(x0 + 6, x1 - 6), y = rng.Range(y0 + 6, y1 - 6);
    cairo_arc(cr, x, y, 3.2, 0, 2 * kPi);
    static const uint32_t c[] = {0xff5a7a, 0xffd23a, 0xffffff, 0xa070ff, 0xff8a2a};
    Set(cr, Hex(c[rng.Int(5)]));
    cairo_fill(cr);
  }
}

// A village well around (x, y): a round wall of stones seen from the side
// and above, dark water inside, and a little roof on two posts over the
// windlass, its bucket hanging on the rope.
void Well(cairo_t* cr, double x, double y, Rng& rng) {
  const Rgb stone = Hex(0xb8ae9c), wood = Hex(0x8a5a2a), roof = Hex(0xc05a3a);
  const double rx = 40, ry = 15, top = y - 14, bottom = y + 28;
  // the wall: front half of a cylinder
  cairo_new_path(cr);
  cairo_move_to(cr, x - rx, top);
  cairo_line_to(cr, x - rx, bottom);
  cairo_save(cr);
  cairo_translate(cr, x, bottom);
  cairo_scale(cr, rx, ry);
  cairo_arc_negative(cr, 0, 0, 1, kPi, 0);
  cairo_restore(cr);
  cairo_line_to(cr, x + rx, top);
  cairo_close_path(cr);
  FillLinear(cr, x - rx, 0, x + rx, 0,
             {{0, stone.Light(0.1)}, {0.45, stone.Dark(0.05)}, {1, stone.Dark(0.45)}}, true);
  // Copied so the path can serve both as the clip for the stone courses and, appended again later,
  // as the outline stroked over them.
  cairo_path_t* wall = cairo_copy_path(cr);
  cairo_new_path(cr);
  // courses of stones bending round the wall
  cairo_save(cr);
  cairo_append_path(cr, wall);
  cairo_clip(cr);
  for (int row = 0; row < 4; ++row) {
    double ry0 = top + 4 + row * 10.5;
    int n = 7;
    double shift = (row % 2) * 0.5;
    // Nine stones per course (i from −1 to 7) cover the wall even where odd rows shift by half a
    // stone. Each stone spans an equal slice of angle from π to 0, so stones near the sides come
    // out narrower, as on a curved wall.
    for (int i = -1; i <= n; ++i) {
      double t0 = kPi * (1 - (i + shift) / n), t1 = kPi * (1 - (i + shift + 1) / n);
      double tc = (t0 + t1) / 2;
      double sx = x + rx * std::cos(tc), sy = ry0 + ry * std::sin(tc) + 5;
      // A stone's width is its slice's horizontal extent less a 1.6 px joint, but never under 3
      // px.
      double sw = std::max(3.0, rx * std::abs(std::cos(t1) - std::cos(t0)) - 1.6);
      double lit = 0.5 + 0.5 * std::cos(tc + 0.6);  // the left catches the light
      Rgb c = stone.Mix(Hex(0xd8cfbf), rng.Range(0, 0.5)).Light(0.15 * lit).Dark(0.4 * (1 - lit));
      RoundRect(cr, sx - sw / 2, sy - 4.5, sw, 9, 3.5);
      FillLinear(cr, 0, sy - 4.5, 0, sy + 4.5, {{0, c.Light(0.15)}, {1, c.Dark(0.12)}}, true);
      Line(cr, c.Dark(0.5), 0.8, 0.6);
    }
  }
  cairo_restore(cr);
  cairo_append_path(cr, wall);
  Line(cr, Hex(0x4a4438), 1.6);
  cairo_path_destroy(wall);
  // the rim, the inside of the wall and the water
  Ellipse(cr, x, top, rx + 2, ry + 1.5);
  FillLinear(cr, x - rx, 0, x + rx, 0, {{0, stone.Light(0.35)}, {1, stone.Dark(0.15)}}, true);
  Line(cr, Hex(0x4a4438), 1.6);
  Ellipse(cr, x, top, rx - 7, ry - 4.5);
  Set(cr, stone.Dark(0.55));
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip(cr);
  Ellipse(cr, x, top + 5, rx - 8, ry - 5);
  FillLinear(cr, 0, top - ry, 0, top + ry, {{0, Hex(0x081820)}, {1, Hex(0x1f4a62)}});
  Ellipse(cr, x - 12, top + 6, 6, 1.3);
  Set(cr, {1, 1, 1}, 0.3);
  cairo_fill(cr);
  cairo_restore(cr);
  // two posts, the windlass and its rope and bucket
  for (int s = -1; s <= 1; s += 2) {
    // The posts stand at x ± 34 and are 50 px tall, from y − 56 down to y − 6.
    double px = x + s * (rx - 6);
    RoundRect(cr, px - 3.5, y - 56, 7, 50, 2);
    FillLinear(cr, px - 3.5, 0, px + 3.5, 0, {{0, wood.Light(0.3)}, {1, wood.Dark(0.35)}}, true);
    Line(cr, wood.Dark(0.6), 1.2);
  }
  cairo_move_to(cr, x, y - 46);
  cairo_line_to(cr, x, y - 22);
  Line(cr, Hex(0x8a7a58), 1.4);
  cairo_new_path(cr);
  cairo_move_to(cr, x - 6, y - 26);
  cairo_line_to(cr, x + 6, y - 26);
  cairo_line_to(cr, x + 5, y - 16);
  cairo_line_to(cr, x - 5, y - 16);
  cairo_close_path(cr);
  FillLinear(cr, x - 6, 0, x + 6, 0, {{0, wood.Light(0.35)}, {1, wood.Dark(0.3)}}, true);
  Line(cr, wood.Dark(0.6), 1);
  // The roller is drawn after the rope, so it covers the rope's upper end.
  RoundRect(cr, x - rx + 2, y - 50, 2 * rx - 4, 8, 4);
  FillLinear(cr, 0, y - 50, 0, y - 42, {{0, wood.Light(0.35)}, {1, wood.Dark(0.3)}}, true);
  Line(cr, wood.Dark(0.6), 1.2);
  for (double wx = x - 6; wx <= x + 6; wx += 3) {  // rope wound on the roller
    cairo_move_to(cr, wx, y - 50);
    cairo_line_to(cr, wx + 1.5, y - 42);
    Line(cr, Hex(0xd8c898), 1.2);
  }
  cairo_move_to(cr, x + rx - 2, y - 46);  // crank
  cairo_line_to(cr, x + rx + 5, y - 46);
  cairo_line_to(cr, x + rx + 5, y - 39);
  Line(cr, Hex(0x4a4a4a), 2);
  // the roof
  cairo_new_path(cr);
  cairo_move_to(cr, x - rx - 6, y - 48);
  cairo_line_to(cr, x - 8, y - 68);
  cairo_line_to(cr, x + 8, y - 68);
  cairo_line_to(cr, x + rx + 6, y - 48);
  // The eave curves down to about y − 45.75 in the middle. Shingle lines every 5 px are then
  // clipped to the roof's copied path.
  cairo_curve_to(cr, x + rx * 0.5, y - 45, x - rx * 0.5, y - 45, x - rx - 6, y - 48);
  cairo_close_path(cr);
  FillLinear(cr, 0, y - 68, 0, y - 45, {{0, roof.Light(0.2)}, {1, roof.Dark(0.2)}}, true);
  cairo_path_t* shingles = cairo_copy_path(cr);
  Line(cr, roof.Dark(0.55), 1.5);
  cairo_save(cr);
  cairo_append_path(cr, shingles);
  cairo_clip(cr);
  for (double ty = y - 63; ty < y - 46; ty += 5) {
    cairo_move_to(cr, x - rx - 8, ty);
    cairo_line_to(cr, x + rx + 8, ty);
    Line(cr, roof.Dark(0.3), 0.9, 0.6);
  }
  cairo_restore(cr);
  cairo_path_destroy(shingles);
}

void Barrel(cairo_t* cr, double x, double y) {
  // Seen from above: a shaded disc with a grey hoop 6 px inside its rim.
  cairo_arc(cr, x, y, 20, 0, 2 * kPi);
  Shade(cr, x - 20, y - 20, x + 20, y + 20, Hex(0xa8743a));
  Line(cr, Hex(0x4a2a10), 2);
  cairo_arc(cr, x, y, 14, 0, 2 * kPi);
  Line(cr, Hex(0x5a5a5a), 2.5);
}

void Sandcastle(cairo_t* cr, double x, double y, Rng& rng) {
  BlobPath(cr, x, y, 70, 48, 12, 0.12, rng);
  Set(cr, Hex(0xf0dca8));
  cairo_fill_preserve(cr);
  Line(cr, Hex(0xc8a870), 2);
  // Three towers 28 px apart, the middle one 8 px higher, each topped with three 6 px merlons 8 px
  // apart.
  for (int i = 0; i < 3; ++i) {
    double tx = x - 28 + i * 28, ty = y - 6 + (i == 1 ? -8 : 0);
    cairo_rectangle(cr, tx - 11, ty - 16, 22, 26);
    Shade(cr, tx - 11, 0, tx + 11, 0, Hex(0xe8c888));
    Line(cr, Hex(0x9a7a48), 1.5);
    for (int k = 0; k < 3; ++k) {
      cairo_rectangle(cr, tx - 11 + k * 8, ty - 21, 6, 6);
      Set(cr, Hex(0xe8c888));
      cairo_fill(cr);
    }
  }
  cairo_move_to(cr, x, y - 40);
  cairo_line_to(cr, x, y - 24);
  Line(cr, Hex(0x6a4a2a), 1.5);
  cairo_move_to(cr, x, y - 40);
  cairo_line_to(cr, x + 12, y - 36);
  cairo_line_to(cr, x, y - 32);
  Set(cr, Hex(0xe8383a));
  cairo_fill(cr);
  // bucket
  cairo_new_path(cr);
  cairo_move_to(cr, x + 44, y + 10);
  cairo_line_to(cr, x + 64, y + 10);
  cairo_line_to(cr, x + 60, y + 32);
  cairo_line_to(cr, x + 48, y + 32);
  cairo_close_path(cr);
  Shade(cr, x + 44, 0, x + 64, 0, Hex(0x3a8ae8));
  Line(cr, Hex(0x1a3a6a), 1.5);
}

void VegetablePatch(cairo_t* cr, double x, double y, double w, double h, Rng& rng) {
  RoundRect(cr, x, y, w, h, 8);
  Set(cr, Hex(0x6a4426));
  cairo_fill_preserve(cr);
  Line(cr, Hex(0x9a7a50), 4);
  for (double ry = y + 18; ry < y + h - 8; ry += 26) {
    cairo_move_to(cr, x + 8, ry + 6);
    cairo_line_to(cr, x + w - 8, ry + 6);
    Line(cr, Hex(0x4a2a14), 3, 0.6);
    // Plants stand every 18 px along rows 26 px apart, each with three leaves fanned 0.6 rad apart
    // around straight up. A leaf is a unit circle centred at (1, 0) under an 8 x 3.5 scale, so it
    // grows 16 px out from the plant's base instead of being centred on it.
    for (double rx = x + 16; rx < x + w - 8; rx += 18) {
      for (int k = 0; k < 3; ++k) {
        cairo_save(cr);
        cairo_translate(cr, rx, ry);
        cairo_rotate(cr, -kPi / 2 + (k - 1) * 0.6);
        cairo_scale(cr, 8, 3.5);
        cairo_arc(cr, 1, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        Set(cr, Hex(0x5ab83a).Mix(Hex(0x8ad85a), rng.Uni()));
        cairo_fill(cr);
      }
      // A coin toss gives about half the plants an orange dot 6 px below their base.
      if (rng.Uni() < 0.5) {
        cairo_arc(cr, rx, ry + 6, 3.5, 0, 2 * kPi);
        Set(cr, Hex(0xf08a2a));
        cairo_fill(cr);
      }
    }
  }
}

// --- the layouts -----------------------------------------------------------------
// Each paints the layout's fixed features on a transparent layer; their opaque
// pixels become the mask, together with the bands under the game's buttons.
void Wiocha(const Canvas& c, Rng& rng) {
  cairo_t* cr = c.cr();
  // The hedge row is centred 10 px below the canvas top, so its upper part is cut off; the
  // vegetable patch likewise starts past the left edge.
  Hedge(cr, 0, 1030, -10, 40, rng);
  House(cr, 30, 10, 280, 190, Hex(0xfaf2e0), Hex(0xc8503a));
  Fence(cr, 330, 1024, 150, 34);
  SceneTree(c, 420, 150, 150, 180, TreeStyle::Fruit, 0x5cb046, "wiocha-tree");
  Well(cr, 880, 100, rng);
  Flowerbed(cr, 600, 40, 780, 120, rng);
  VegetablePatch(cr, -10, 330, 110, 170, rng);
}

void Plaza(const Canvas& c, Rng& rng) {
  cairo_t* cr = c.cr();
  // sea, surf and sand along the top
  cairo_rectangle(cr, 0, 0, kW, 120);
  FillLinear(cr, 0, 0, 0, 120, {{0, Hex(0x1a6ab0)}, {1, Hex(0x5ac0e8)}});
  // Forty white wave strokes are scattered over the sea between y 10 and y 100.
  for (int i = 0; i < 40; ++i) {
    double x = rng.Uni() * kW, y = rng.Range(10, 100);
    cairo_move_to(cr, x - 14, y);
    cairo_curve_to(cr, x - 5, y - 4, x + 5, y - 4, x + 14, y);
    Line(cr, {1, 1, 1}, 1.6, 0.55);
  }
  // The sand lies between a wavy edge at 112 ± 6 and a looser one at 205 ± 10. The surf line
  // retraces the upper edge, so it sits exactly on the sand's border.
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 110);
  for (int x = 0; x <= kW; x += 32) cairo_line_to(cr, x, 112 + 6 * std::sin(x * 0.03));
  cairo_line_to(cr, kW, 215);
  for (int x = kW; x >= 0; x -= 32) cairo_line_to(cr, x, 205 + 10 * std::sin(x * 0.011 + 1));
  cairo_close_path(cr);
  FillLinear(cr, 0, 110, 0, 215, {{0, Hex(0xfff4d0)}, {1, Hex(0xf0d8a0)}});
  cairo_move_to(cr, 0, 112);
  for (int x = 0; x <= kW; x += 32) cairo_line_to(cr, x, 112 + 6 * std::sin(x * 0.03));
  Line(cr, {1, 1, 1}, 5, 0.9);
  // beach hut
  cairo_rectangle(cr, 60, 70, 130, 110);
  Shade(cr, 60, 0, 190, 0, Hex(0x5ab0e0));
  Line(cr, Hex(0x1a4a6a), 2);
  // White stripes 12 px wide every 24 px over the hut's blue wall.
  for (double x = 72; x < 190; x += 24) {
    cairo_rectangle(cr, x, 70, 12, 110);
    Set(cr, {1, 1, 1}, 0.8);
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, 48, 80);
  cairo_line_to(cr, 125, 30);
  cairo_line_to(cr, 202, 80);
  cairo_close_path(cr);
  Shade(cr, 0, 30, 0, 80, Hex(0xe8503a));
  Line(cr, Hex(0x7a1a10), 2);
  Umbrella(cr, 640, 160, 46, Hex(0xff5a5a), Hex(0xffffff));
  Umbrella(cr, 420, 150, 38, Hex(0x3a9ae8), Hex(0xffe050));
  // palm trees
  for (double px : {880.0, 960.0}) {
    cairo_move_to(cr, px, 215);
    cairo_curve_to(cr, px - 10, 160, px + 10, 110, px - 5, 70);
    Line(cr, Hex(0x8a6a3a), 10);
    for (int i = 0; i < 7; ++i) {
      // Seven fronds fan out from 0.9π to 2.2π (the same direction as 0.2π), passing straight up
      // at 1.55π. Their ends are pulled 20 to 30 px further down, so they droop.
      double a = kPi * (0.9 + 1.3 * i / 6.0);
      cairo_move_to(cr, px - 5, 70);
      cairo_curve_to(cr, px - 5 + std::cos(a) * 30, 60 + std::sin(a) * 30,
                     px - 5 + std::cos(a) * 50, 70 + std::sin(a) * 40 + 20,
                     px - 5 + std::cos(a) * 62, 70 + std::sin(a) * 30 + 30);
      Line(cr, Hex(0x3a9a3a), 7);
    }
  }
  Sandcastle(cr, 90, 620, rng);
}

void Park(const Canvas& c, Rng& rng) {
  cairo_t* cr = c.cr();
  // Nine trees about 118 px apart, each jittered by up to 10 px. Every third tree, starting from
  // the second, is a conifer, and the leaf colours alternate. Their feet are at y 150, where the
  // path band starts.
  for (int i = 0; i < 9; ++i)
    SceneTree(c, 40 + i * 118 + rng.Range(-10, 10), 150, 140, 170,
              i % 3 == 1 ? TreeStyle::Conifer : TreeStyle::Round, i % 2 ? 0x4caf50 : 0x5cb046,
              "park" + std::to_string(i));
  cairo_rectangle(cr, 0, 150, kW, 56);
  Shade(cr, 0, 150, 0, 206, Hex(0xd8cdb4));
  Line(cr, Hex(0x9a8a6a), 2);
  for (double x = 0; x < kW; x += 40) {
    cairo_move_to(cr, x, 150);
    cairo_line_to(cr, x, 206);
    Line(cr, Hex(0xb0a488), 1, 0.6);
  }
  Bench(cr, 180, 112);
  Bench(cr, 520, 112);
  Lamp(cr, 120, 80);
  Lamp(cr, 400, 80);
  Lamp(cr, 680, 80);
  Water(c.cr(), 880, 100, 120, 70, rng);
  Bench(cr, 6, 430);
  Lamp(cr, 40, 350);
}

void Hotdog(const Canvas& c, Rng& rng) {
  cairo_t* cr = c.cr();
  // Cobbles fill the top 190 px. The stall is placed at y 0 over the kiosk, so its awning and
  // table cover the kiosk's upper part and the top of its window.
  Cobbles(cr, 0, 0, kW, 190, Hex(0xc8bca8), rng);
  // the kiosk
  cairo_rectangle(cr, 60, 30, 280, 150);
  Shade(cr, 60, 0, 340, 0, Hex(0xfff0c0));
  Line(cr, Hex(0x8a6a3a), 2);
  cairo_rectangle(cr, 90, 80, 220, 60);
  Shade(cr, 0, 80, 0, 140, Hex(0x8ac8e8));
  Line(cr, Hex(0x5a4a3a), 2);
  Stall(cr, 50, 0, 300, Hex(0xe8383a), rng, true);
  cairo_rectangle(cr, 100, 140, 200, 30);
  Set(cr, Hex(0xe8383a));
  cairo_fill(cr);
  FancyText(cr, "HOT DOGS", 200, 164, 24, Hex(0xffe040), Hex(0x7a1010), 3);
  // patio tables with parasols
  for (double x : {470.0, 650.0, 830.0}) {
    cairo_arc(cr, x, 120, 34, 0, 2 * kPi);
    Shade(cr, 0, 86, 0, 154, Hex(0xf0f0f0));
    Line(cr, Hex(0x8a8a8a), 1.5);
    for (int k = 0; k < 3; ++k) {
      // Three chairs sit at 0.15π, 0.5π and 0.85π on an ellipse 52 by 40 px around the table, all
      // on its lower side. The parasol is drawn last, 24 px above the table's centre and 6 px to
      // the right.
      double a = kPi * (0.15 + 0.35 * k);
      double chx = x + std::cos(a) * 52, chy = 120 + std::sin(a) * 40;
      RoundRect(cr, chx - 10, chy - 10, 20, 20, 5);
      Shade(cr, 0, chy - 10, 0, chy + 10, Hex(0xe8383a));
      Line(cr, Hex(0x7a1a10), 1.5);
    }
    Umbrella(cr, x + 6, 96, 40, Hex(0x3aa04a), Hex(0xffffff));
  }
  Hedge(cr, 0, 1030, 180, 26, rng);
  Barrel(cr, 40, 420);
  Bench(cr, 6, 480);
}

void Plac(const Canvas& c, Rng& rng) {
  cairo_t* cr = c.cr();
  Cobbles(cr, 0, 0, kW, 215, Hex(0xc0b8b0), rng);
  // row of town houses
  static const uint32_t walls[] = {0xf0d0a0, 0xf8e8c8, 0xd8e8f0, 0xf0c0b0, 0xe8f0c8};
  for (int i = 0; i < 6; ++i) {
    // Six houses 172 px apart and 168 px wide, starting 10 px left of the edge. The walls cycle
    // through five colours, so the sixth house repeats the first.
    double x = i * 172 - 10;
    cairo_rectangle(cr, x, 0, 168, 92);
    Shade(cr, x, 0, x + 168, 0, Hex(walls[i % 5]));
    Line(cr, Hex(0x6a5a4a), 2);
    for (int k = 0; k < 3; ++k) {
      cairo_rectangle(cr, x + 20 + k * 50, 24, 28, 40);
      Shade(cr, 0, 24, 0, 64, Hex(0x7ab0d8));
      Line(cr, {1, 1, 1}, 3);
    }
  }
  cairo_rectangle(cr, 0, 92, kW, 8);
  Set(cr, Hex(0x8a7a6a));
  cairo_fill(cr);
  // a statue on its plinth and flower tubs
  cairo_rectangle(cr, 480, 120, 64, 70);
  Shade(cr, 480, 0, 544, 0, Hex(0xd0ccc4));
  Line(cr, Hex(0x6a665e), 2);
  cairo_arc(cr, 512, 112, 20, 0, 2 * kPi);
  FillLit(cr, 512, 112, 20, Hex(0x7aa8a0), true);
  Line(cr, Hex(0x3a5a54), 2);
  // Each tub is a terracotta disc with a 36 x 34 px flowerbed on it; at that size the bed gets 13
  // dots.
  for (double x : {150.0, 300.0, 720.0, 870.0}) {
    cairo_arc(cr, x, 170, 26, 0, 2 * kPi);
    Shade(cr, 0, 144, 0, 196, Hex(0xb8643a));
    Line(cr, Hex(0x5a2a10), 2);
    Flowerbed(cr, x - 18, 152, x + 18, 186, rng);
  }
  Lamp(cr, 60, 130);
  Lamp(cr, 960, 130);
  for (double y : {380.0, 560.0}) {
    cairo_arc(cr, 40, y, 26, 0, 2 * kPi);
    Shade(cr, 0, y - 26, 0, y + 26, Hex(0xb8643a));
    Line(cr, Hex(0x5a2a10), 2);
    Flowerbed(cr, 22, y - 16, 58, y + 16, rng);
  }
}

void Market(const Canvas& c, Rng& rng) {
  cairo_t* cr = c.cr();
  Cobbles(cr, 0, 0, kW, 210, Hex(0xd0c4b0), rng);
  static const uint32_t aw[] = {0x3a8ae8, 0xe8383a, 0x3aa04a, 0xf0a020, 0xa050d0};
  // Five stalls 200 px apart, every other one 14 px lower, each with the next awning colour.
  for (int i = 0; i < 5; ++i) Stall(cr, 20 + i * 200, 20 + (i % 2) * 14, 180, Hex(aw[i]), rng);
  for (double x : {190.0, 590.0, 990.0}) {  // crates
    cairo_rectangle(cr, x - 20, 150, 40, 34);
    Shade(cr, 0, 150, 0, 184, Hex(0xc89a5a));
    Line(cr, Hex(0x6a4a2a), 1.5);
    cairo_move_to(cr, x - 20, 167);
    cairo_line_to(cr, x + 20, 167);
    Line(cr, Hex(0x6a4a2a), 1);
  }
  Barrel(cr, 36, 400);
  Barrel(cr, 50, 446);
  cairo_rectangle(cr, 4, 480, 60, 44);
  Shade(cr, 0, 480, 0, 524, Hex(0xc89a5a));
  Line(cr, Hex(0x6a4a2a), 1.5);
  // Six lit yellow fruits on the crate, three per row, 18 px and 12 px apart.
  for (int i = 0; i < 6; ++i) {
    cairo_arc(cr, 14 + (i % 3) * 18, 490 + (i / 3) * 12, 7, 0, 2 * kPi);
    FillLit(cr, 14 + (i % 3) * 18, 490 + (i / 3) * 12, 7, Hex(0xe8c020), true);
    Line(cr, {0, 0, 0}, 0.6, 0.4);
  }
}

using ScenePaint = void (*)(const Canvas&, Rng&);
// A layout's name is both its folder under gfx/backgrounds/ and part of the seeds for its features
// and its lawn.
struct Layout {
  const char* name;
  ScenePaint paint;
};
// AddSceneJobs captures references into this array; its static storage keeps them valid whenever
// the jobs run.
const Layout kLayouts[] = {{"wiocha", Wiocha}, {"plaza", Plaza}, {"park", Park},
                           {"hotdog", Hotdog}, {"plac", Plac},   {"market", Market}};

// Palette head cells at the right edge and the garden-menu and shovel bands
// at the bottom: nothing may be placed under the game's own buttons.
void ButtonBands(cairo_t* cr) {
  // Each head is x, y, width, height; the sizes match the group-head icons, from fontanny at 137 x
  // 110 to wozki at 175 x 114.
  const int heads[][4] = {{857, 253, 137, 110}, {886, 488, 121, 94}, {778, 238, 87, 80},
                          {865, 537, 163, 153}, {840, 330, 81, 81},  {836, 132, 126, 123},
                          {840, 380, 175, 114}};
  // The rounded boxes and the bottom band are gathered into one path and filled once with the
  // current source, so the caller sets the colour and antialiasing first.
  for (auto& r : heads) RoundRect(cr, r[0], r[1], r[2], r[3], 20);
  cairo_rectangle(cr, 0, 700, kW, kH - 700);  // cleanScreen, backToMenu, shovel (from y 705)
  cairo_fill(cr);
}

void WriteLayout(const Layout& l) {
  std::string dir = std::string("gfx/backgrounds/") + l.name;
  Canvas features(kW, kH);
  // Each layout draws from this one Rng, seeded by its name, in painting order. Adding or removing
  // a draw in a layout function therefore changes every later random shape in that layout.
  Rng rng(std::string("layout/") + l.name);
  l.paint(features, rng);
  // the features' own soft shadow on the grass
  Canvas shadow(kW, kH);
  // The shadow is a copy of the features offset 6 px right and 10 px down, recoloured by
  // Silhouette with a dark green at 0.35 and blurred. One shadow serves all three lawns.
  shadow.Blit(features, 6, 10);
  Silhouette(shadow.surface(), {0.05, 0.12, 0.02}, 0.35);
  Blur(shadow.surface(), 5, 2);
  for (int v = 0; v < 3; ++v) {
    Canvas scene(kW, kH);
    // The lawn's seed comes from the layout name, so each layout has its own grass; the variant
    // changes both the noise and the scatter.
    PaintGrass(scene, v, HashName(l.name));
    scene.Blit(shadow, 0, 0);
    scene.Blit(features, 0, 0);
    SaveJpeg(scene, dir + "/" + std::to_string(v + 1) + ".jpg", 88);
  }
  Canvas mask(kW, kH);
  // The mask starts from the same features, so opaque feature pixels are where nothing may be
  // placed.
  mask.Blit(features, 0, 0);
  Silhouette(mask.surface(), Hex(0xff2060), 1.0);
  // hard edges: a pixel is forbidden or it is not
  cairo_surface_flush(mask.surface());
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(mask.surface()));
  // The cut is alpha 64 of 255, a quarter opaque. Soft edges become either fully forbidden or
  // fully free.
  for (int i = 0; i < kW * kH; ++i) px[i] = (px[i] >> 24) >= 64 ? 0xffff2060u : 0u;
  cairo_surface_mark_dirty(mask.surface());
  Set(mask.cr(), Hex(0xff2060));
  // The source colour is set and antialiasing turned off before ButtonBands fills, so the bands
  // get the same hard-edged colour as the thresholded features.
  cairo_set_antialias(mask.cr(), CAIRO_ANTIALIAS_NONE);
  ButtonBands(mask.cr());
  SavePng(mask, dir + "/mask.png");
}

// --- title scenery -------------------------------------------------------------
// "niebo.jpg" 128x256, drawn at 8x3 to fill the screen.
void WriteSky() {
  Canvas c(128, 256);
  cairo_rectangle(c.cr(), 0, 0, 128, 256);
  FillLinear(c.cr(), 0, 0, 0, 256, {{0, Hex(0x3a8ee0)}, {0.55, Hex(0x8ac8f4)}, {1, Hex(0xe8f6ff)}});
  SaveJpeg(c, "gfx/startscreen/niebo.jpg", 92);
}

void Hill(cairo_t* cr, double y0, double amp, double freq, double phase, const Rgb& col,
          double bottom) {
  cairo_new_path(cr);
  cairo_move_to(cr, 0, bottom);
  // The ridge is sampled every 8 px as a sine plus a second sine at 2.7 times the frequency and
  // 0.4 of the amplitude, so it can rise to y0 − 1.4·amp. The gradient starts at y0 − amp, and
  // cairo pads its first colour above that.
  for (int x = 0; x <= kW; x += 8)
    cairo_line_to(cr, x,
                  y0 + amp * std::sin(x * freq + phase) + amp * 0.4 * std::sin(x * freq * 2.7));
  cairo_line_to(cr, kW, bottom);
  cairo_close_path(cr);
  FillLinear(cr, 0, y0 - amp, 0, bottom, {{0, col.Light(0.15)}, {1, col.Dark(0.15)}});
}

// "background-p2.png" 1024x512 at (0,0): distant hills over the sky, open at
// the top; "background-p1.jpg" 1024x256 at (0,512): the meadow in front.
void WriteLandscape() {
  Canvas up(kW, 512);
  cairo_t* cr = up.cr();
  // Layers go back to front: two far hills, fourteen small trees standing between y 400 and y 430,
  // a house, and a nearer hill at y 450. That hill is drawn last, so its ridge can hide the lower
  // parts of what lies behind it.
  Hill(cr, 330, 26, 0.006, 1.0, Hex(0x9ad0a0), 512);
  Hill(cr, 380, 30, 0.008, 2.5, Hex(0x78c060), 512);
  Rng rng("landscape");
  for (int i = 0; i < 14; ++i) {
    double x = rng.Range(0, kW), by = 400 + rng.Range(0, 30);
    SceneTree(up, x, by, 44, 60, i % 3 ? TreeStyle::Round : TreeStyle::Conifer,
              i % 2 ? 0x4caf50 : 0x3e9a48, "lt" + std::to_string(i));
  }
  House(cr, 780, 360, 90, 70, Hex(0xfaf2e0), Hex(0xc8503a));
  Hill(cr, 450, 18, 0.005, 4.0, Hex(0x5cb040), 512);
  SavePng(up, "gfx/startscreen/background-p2.png");

  Canvas low(kW, 256);
  // The meadow uses the lush lawn with a fixed seed.
  PaintGrass(low, 0, 4242);
  cairo_t* lc = low.cr();
  // The fade starts at the front hill's colour darkened by 0.15, the same colour that hill's
  // gradient reaches at y 512, the upper piece's bottom row. It thins to nothing 70 px down.
  cairo_rectangle(lc, 0, 0, kW, 256);
  // continue the last hill of the upper piece without a seam
  FillLinear(lc, 0, 0, 0, 70,
             {{0, Hex(0x5cb040).Dark(0.15), 1.0}, {1, Hex(0x5cb040).Dark(0.15), 0.0}});
  for (int i = 0; i < 26; ++i) {
    Canvas f(34, 46);
    static const FlowerStyle st[] = {FlowerStyle::Daisy, FlowerStyle::Tulip, FlowerStyle::Star,
                                     FlowerStyle::Poppy};
    static const uint32_t pc[] = {0xffffff, 0xff5a7a, 0xffd23a, 0xe8383a, 0xa070ff};
    PaintFlower(f.cr(), 34, 46, rng, st[i % 4], Hex(pc[i % 5]), Hex(0xffd23a));
    double x = rng.Range(0, kW - 30), y = rng.Range(40, 210);
    // Flowers lower on the meadow are drawn larger, as nearer: k = 0.6 + y / 300 runs from about
    // 0.73 at y 40 to 1.3 at y 210.
    double k = 0.6 + y / 300;
    low.Blit(f, x, y, k, k);
  }
  SaveJpeg(low, "gfx/startscreen/background-p1.jpg", 90);
}

// Clouds: 200x90, 160x70, 120x54 (the farther, the smaller and slower).
void WriteCloud(int idx, int w, int h) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  Rng rng("cloud" + std::to_string(idx));
  // Two passes over the same seven circles: first a bluish rim 2 px larger, then the white radial
  // fill. Each pass draws its own vertical jitter, so a circle's rim and fill can be up to 4 px
  // apart.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 7; ++i) {
      double f = i / 6.0;
      // Circles swell toward the middle: for h = 90 the radius grows from 22.5 at the ends to 37.8
      // at the centre. y = 0.62·h − r/2 lifts the bigger circles, so the middle bulges upward.
      double x = w * (0.18 + 0.64 * f), r = h * (0.25 + 0.17 * std::sin(f * kPi));
      double y = h * 0.62 - r * 0.5 + rng.Range(-2, 2);
      cairo_arc(cr, x, y, r + (pass ? 0 : 2), 0, 2 * kPi);
      if (pass == 0) {
        Set(cr, Hex(0xb8d0e8), 0.9);
        cairo_fill(cr);
      } else {
        FillRadial(cr, x - r * 0.3, y - r * 0.5, 1, x, y, r, {{0, {1, 1, 1}}, {1, Hex(0xe8f0fa)}});
      }
    }
  Blur(c.surface(), 1, 1);
  SavePng(c, "gfx/startscreen/chmurka" + std::to_string(idx) + ".png");
}

// "gfx/loader/loading.png" 256x150 at (384,302): a seedling in a pot on a bed
// of soil that holds the progress groove; the bar fills (425,416)-(609,433),
// i.e. (41..225, 114..131).
void WriteLoader() {
  Canvas c(256, 150);
  cairo_t* cr = c.cr();
  RoundRect(cr, 4, 4, 248, 142, 22);
  Set(cr, {1, 1, 1}, 0.55);
  cairo_fill(cr);
  // pot
  cairo_new_path(cr);
  cairo_move_to(cr, 104, 62);
  cairo_line_to(cr, 152, 62);
  cairo_line_to(cr, 144, 100);
  cairo_line_to(cr, 112, 100);
  cairo_close_path(cr);
  Shade(cr, 104, 0, 152, 0, Hex(0xd0703a));
  Line(cr, Hex(0x6a2a10), 2);
  RoundRect(cr, 100, 56, 56, 10, 3);
  Shade(cr, 0, 56, 0, 66, Hex(0xe0804a));
  Line(cr, Hex(0x6a2a10), 2);
  // seedling
  cairo_move_to(cr, 128, 58);
  cairo_curve_to(cr, 126, 44, 130, 34, 128, 24);
  Line(cr, Hex(0x3f8a2a), 3);
  Rng rng("loader");
  for (int s = -1; s <= 1; s += 2) {
    cairo_save(cr);
    cairo_translate(cr, 128, 30);
    cairo_rotate(cr, s * 0.5);
    cairo_scale(cr, 14, 6);
    // Each leaf is a unit circle at ±1 under a 14 x 6 scale, so its centre sits 14 px along the
    // turned axis from (128, 30), and the leaves tilt 0.5 rad either way.
    cairo_arc(cr, s * 1.0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    FillLit(cr, 128 + s * 14, 30, 14, Hex(0x6ac040), true);
    Line(cr, Hex(0x2f6a1a), 1.2);
  }
  // The bar: the game lays a square of white at 0.6 alpha over (41..225,
  // 114..131) as it fills. The groove is exactly that box, sunk in a bed of
  // dark soil that the pot stands on, so the filled part shows as a light
  // bar on the dark bed and the part still to come as the dark groove.
  cairo_save(cr);
  RoundRect(cr, 4, 4, 248, 142, 22);
  cairo_clip(cr);
  // The soil band starts at y 101, just below the pot's base at 100, and is clipped to the rounded
  // plate so its corners follow the plate.
  cairo_rectangle(cr, 0, 101, 256, 60);
  FillLinear(cr, 0, 101, 0, 146, {{0, Hex(0x5a3e24)}, {1, Hex(0x3a2616)}});
  for (int i = 0; i < 70; ++i) {  // a little grit
    cairo_arc(cr, rng.Range(8, 248), rng.Range(104, 144), rng.Range(0.6, 1.3), 0, 2 * kPi);
    Set(cr, Hex(0x8a6a48), 0.5);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  RoundRect(cr, 4, 4, 248, 142, 22);
  Line(cr, Hex(0x6aa84a), 3);
  // The lip is 1 px larger on every side than the groove, which is exactly the 184 x 17 box the
  // game fills.
  RoundRect(cr, 40, 113, 186, 19, 3.5);
  Set(cr, Hex(0xa88a68), 0.7);  // the groove's lit lower lip
  cairo_fill(cr);
  RoundRect(cr, 41, 114, 184, 17, 3);
  FillLinear(cr, 0, 114, 0, 131, {{0, Hex(0x0a0604)}, {0.4, Hex(0x1e140c)}, {1, Hex(0x2a1c10)}});
  SavePng(c, "gfx/loader/loading.png");
}

}  // namespace

void AddSceneJobs(std::vector<Job>& jobs) {
  // Each layout and title piece becomes its own job writing its own files. Each job seeds its own
  // Rng from a fixed string or number, and the lambdas capture only static data, so no job reads
  // another's output.
  for (const auto& l : kLayouts) jobs.push_back([&l] { WriteLayout(l); });
  jobs.push_back(WriteSky);
  jobs.push_back(WriteLandscape);
  jobs.push_back([] { WriteCloud(1, 200, 90); });
  jobs.push_back([] { WriteCloud(2, 160, 70); });
  jobs.push_back([] { WriteCloud(3, 120, 54); });
  jobs.push_back(WriteLoader);
}

}  // namespace forge
