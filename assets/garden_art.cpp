#include "garden_art.h"

#include <algorithm>

#include "paint.h"

namespace forge {

namespace {

// Quadratic curve from the current point, as cairo only has cubics.
void QuadTo(cairo_t* cr, double x1, double y1, double x2, double y2) {
  double x0, y0;
  cairo_get_current_point(cr, &x0, &y0);
  cairo_curve_to(cr, x0 + 2.0 / 3 * (x1 - x0), y0 + 2.0 / 3 * (y1 - y0), x2 + 2.0 / 3 * (x1 - x2),
                 y2 + 2.0 / 3 * (y1 - y2), x2, y2);
}

// Objects' outlines are a touch translucent so they sit softly on the lawn.
void Outline(cairo_t* cr, const Rgb& c, double width, double alpha = 0.9) {
  Stroke(cr, c, width, alpha);
}

// A leaf as a pointed almond from (x, y) towards angle a.
void Leaf(cairo_t* cr, double x, double y, double len, double a, const Rgb& c) {
  double wdt = len * 0.38;
  double ca = std::cos(a), sa = std::sin(a);
  double tx = x + ca * len, ty = y + sa * len;
  double nx = -sa * wdt, ny = ca * wdt;
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_curve_to(cr, x + ca * len * 0.3 + nx, y + sa * len * 0.3 + ny, x + ca * len * 0.7 + nx,
                 y + sa * len * 0.7 + ny, tx, ty);
  cairo_curve_to(cr, x + ca * len * 0.7 - nx, y + sa * len * 0.7 - ny, x + ca * len * 0.3 - nx,
                 y + sa * len * 0.3 - ny, x, y);
  Shade(cr, x + nx, y + ny, x - nx, y - ny, c, 0.25, 0.25);
  Outline(cr, c.Dark(0.5), std::max(0.6, len * 0.04), 0.6);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + ca * len * 0.8, y + sa * len * 0.8);
  Outline(cr, c.Dark(0.35), std::max(0.4, len * 0.03), 0.5);
}

void Stem(cairo_t* cr, double x0, double y0, double x1, double y1, double bend, double width) {
  cairo_new_path(cr);
  cairo_move_to(cr, x0, y0);
  cairo_curve_to(cr, x0 + bend, (y0 * 2 + y1) / 3, x1 - bend * 0.5, (y0 + y1 * 2) / 3, x1, y1);
  StrokeCased(cr, Hex(0x2f6b22), width + 1.2, Hex(0x5aa83a), width);
}

// Grass tuft that grounds an object on the lawn.
void Tuft(cairo_t* cr, double cx, double by, double wdt, double hgt, Rng& rng) {
  int n = std::max(5, int(wdt / 2.5));
  for (int i = 0; i < n; ++i) {
    double x = cx + rng.Range(-wdt / 2, wdt / 2);
    double hh = hgt * rng.Range(0.5, 1.0);
    double lean = rng.Range(-hgt * 0.4, hgt * 0.4);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 1.2, by);
    QuadTo(cr, x + lean * 0.3, by - hh * 0.6, x + lean, by - hh);
    QuadTo(cr, x + lean * 0.3 + 0.6, by - hh * 0.6, x + 1.2, by);
    cairo_close_path(cr);
    Set(cr, Hex(0x4f9a2c).Mix(Hex(0x8fcf4a), rng.Uni()));
    cairo_fill(cr);
  }
}

// Leafy mass: a shaded silhouette, lit clumps on top of it, and small
// leaves picked out in light and shade so it reads as foliage.
void Foliage(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& leaf, Rng& rng,
             int clusters) {
  BlobPath(cr, cx, cy, rx, ry, 14, 0.12, rng);
  Set(cr, leaf.Dark(0.32));
  cairo_fill_preserve(cr);
  Outline(cr, leaf.Dark(0.6), std::max(1.0, rx * 0.025));
  struct C {
    double x, y, r;
  };
  std::vector<C> cs;
  for (int i = 0; i < clusters + clusters / 2; ++i) {
    double a = rng.Uni() * 2 * kPi, d = std::sqrt(rng.Uni()) * 0.72;
    double r = std::min(rx, ry) * rng.Range(0.24, 0.38);
    cs.push_back({cx + std::cos(a) * rx * d, cy + std::sin(a) * ry * d, r});
  }
  std::sort(cs.begin(), cs.end(), [](const C& a, const C& b) { return a.y > b.y; });
  for (auto& c : cs) {
    BlobPath(cr, c.x, c.y, c.r, c.r * 0.9, 9, 0.2, rng);
    double up = (cy + ry - c.y) / (2 * ry);  // higher clumps catch more light
    Rgb tone = leaf.Mix(leaf.Light(0.35), up);
    FillLit(cr, c.x, c.y, c.r, tone, true);
    Outline(cr, leaf.Dark(0.45), std::max(0.6, c.r * 0.04), 0.4);
    // small leaves along the clump's lit top
    int n = std::max(3, int(c.r / 2.5));
    for (int k = 0; k < n; ++k) {
      double a = kPi * rng.Range(1.05, 1.95), d = c.r * rng.Range(0.45, 0.85);
      double lx = c.x + std::cos(a) * d, ly = c.y + std::sin(a) * d;
      Ellipse(cr, lx, ly, std::max(1.2, c.r * 0.2), std::max(0.7, c.r * 0.1),
              a + rng.Range(-0.5, 0.5));
      Set(cr, tone.Light(rng.Range(0.2, 0.45)), 0.75);
      cairo_fill(cr);
    }
  }
  // sun-lit specks
  for (int i = 0; i < clusters * 2; ++i) {
    double a = rng.Uni() * 2 * kPi, d = std::sqrt(rng.Uni()) * 0.8;
    double x = cx + std::cos(a) * rx * d - rx * 0.15, y = cy + std::sin(a) * ry * d - ry * 0.2;
    Ellipse(cr, x, y, rx * 0.04, ry * 0.03);
    Set(cr, leaf.Light(0.6), 0.55);
    cairo_fill(cr);
  }
}

void Trunk(cairo_t* cr, double cx, double by, double top, double wdt, const Rgb& bark) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx - wdt * 0.95, by);
  cairo_curve_to(cr, cx - wdt * 0.5, by - 3, cx - wdt * 0.5, by - (by - top) * 0.4, cx - wdt * 0.35,
                 top);
  cairo_line_to(cr, cx + wdt * 0.35, top);
  cairo_curve_to(cr, cx + wdt * 0.5, by - (by - top) * 0.4, cx + wdt * 0.5, by - 3, cx + wdt * 0.95,
                 by);
  cairo_close_path(cr);
  FillLinear(cr, cx - wdt, 0, cx + wdt, 0,
             {{0, bark.Light(0.25)}, {0.6, bark}, {1, bark.Dark(0.35)}}, true);
  Outline(cr, bark.Dark(0.55), std::max(1.0, wdt * 0.12));
}

}  // namespace

void PaintTree(cairo_t* cr, double w, double h, Rng& rng, TreeStyle style, const Rgb& leaf) {
  double cx = w / 2, by = h - 3;
  Rgb bark = style == TreeStyle::Birch ? Hex(0xeae6dc) : Hex(0x7a5230);
  double tw = w * (style == TreeStyle::Conifer ? 0.08 : 0.09);
  if (style == TreeStyle::Conifer) {
    Trunk(cr, cx, by, h * 0.7, tw, bark);
    int tiers = 4;
    for (int t = 0; t < tiers; ++t) {
      double f = double(t) / (tiers - 1);
      double ty = h * (0.78 - 0.2 * t), half = w * (0.48 - 0.1 * t);
      double top = ty - h * 0.36;
      cairo_new_path(cr);
      cairo_move_to(cr, cx, top);
      int zig = 7;
      for (int i = 0; i <= zig; ++i) {
        double x = cx + half * (double(i) / zig), y = top + (ty - top) * (double(i) / zig);
        cairo_line_to(cr, x + rng.Range(-1, 1), y + (i % 2 ? h * 0.02 : 0));
      }
      cairo_curve_to(cr, cx + half * 0.5, ty + h * 0.05, cx - half * 0.5, ty + h * 0.05, cx - half,
                     ty);
      for (int i = zig; i >= 0; --i) {
        double x = cx - half * (double(i) / zig), y = top + (ty - top) * (double(i) / zig);
        cairo_line_to(cr, x + rng.Range(-1, 1), y + (i % 2 ? h * 0.02 : 0));
      }
      cairo_close_path(cr);
      FillLinear(cr, cx - half, 0, cx + half, 0,
                 {{0, leaf.Light(0.25 + 0.1 * f)}, {0.55, leaf}, {1, leaf.Dark(0.4)}}, true);
      Outline(cr, leaf.Dark(0.6), 1.2);
    }
    Tuft(cr, cx, by, w * 0.4, h * 0.06, rng);
    return;
  }
  double crownY = h * (style == TreeStyle::Weeping ? 0.4 : 0.38);
  double rx = w * 0.46, ry = h * (style == TreeStyle::Weeping ? 0.36 : 0.34);
  Trunk(cr, cx, by, crownY + ry * 0.2, tw, bark);
  if (style == TreeStyle::Birch) {
    for (int i = 0; i < 7; ++i) {
      double y = by - 6 - rng.Range(0, by - crownY - ry * 0.5);
      cairo_new_path(cr);
      cairo_move_to(cr, cx - tw * 0.45, y);
      cairo_line_to(cr, cx - tw * 0.45 + rng.Range(3, tw * 0.8), y + rng.Range(-1, 1));
      Outline(cr, Hex(0x333333), 1.6, 0.85);
    }
  }
  // a couple of branches peeking out below the crown
  for (int s = -1; s <= 1; s += 2) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, crownY + ry * 0.5);
    QuadTo(cr, cx + s * rx * 0.3, crownY + ry * 0.45, cx + s * rx * 0.5, crownY + ry * 0.15);
    Outline(cr, bark.Dark(0.2), std::max(1.5, tw * 0.35), 1);
  }
  Foliage(cr, cx, crownY, rx, ry, leaf, rng, 16);
  if (style == TreeStyle::Weeping) {
    for (int i = 0; i < 22; ++i) {
      double x = cx + rng.Range(-rx * 0.9, rx * 0.9);
      double y0 = crownY + rng.Range(-ry * 0.2, ry * 0.4);
      double len = rng.Range(ry * 0.5, ry * 0.95);
      cairo_new_path(cr);
      cairo_move_to(cr, x, y0);
      cairo_curve_to(cr, x + 2, y0 + len * 0.4, x - 2, y0 + len * 0.7, x + rng.Range(-3, 3),
                     y0 + len);
      Outline(cr, leaf.Light(rng.Range(0, 0.3)), std::max(1.5, w * 0.018), 0.9);
    }
  }
  if (style == TreeStyle::Blossom || style == TreeStyle::Fruit) {
    int n = style == TreeStyle::Blossom ? 40 : 14;
    for (int i = 0; i < n; ++i) {
      double a = rng.Uni() * 2 * kPi, d = std::sqrt(rng.Uni()) * 0.85;
      double x = cx + std::cos(a) * rx * d, y = crownY + std::sin(a) * ry * d;
      if (style == TreeStyle::Blossom) {
        double r = w * rng.Range(0.018, 0.03);
        for (int p = 0; p < 5; ++p) {
          double pa = p * 2 * kPi / 5;
          Ellipse(cr, x + std::cos(pa) * r, y + std::sin(pa) * r, r, r);
          Set(cr, Hex(0xffc4dc).Mix(Hex(0xffffff), rng.Uni() * 0.5));
          cairo_fill(cr);
        }
        Ellipse(cr, x, y, r * 0.6, r * 0.6);
        Set(cr, Hex(0xf06a9a));
        cairo_fill(cr);
      } else {
        double r = w * 0.04;
        Ellipse(cr, x, y, r, r);
        FillLit(cr, x, y, r, Hex(0xe0302a), true);
        Outline(cr, Hex(0x7a1010), 1);
        Ellipse(cr, x - r * 0.35, y - r * 0.35, r * 0.25, r * 0.2);
        Set(cr, {1, 1, 1}, 0.8);
        cairo_fill(cr);
      }
    }
  }
  Tuft(cr, cx, by, w * 0.35, h * 0.06, rng);
}

void PaintBush(cairo_t* cr, double w, double h, Rng& rng, const Rgb& leaf, const Rgb* bloom,
               int bloomCount) {
  double cx = w / 2;
  Foliage(cr, cx, h * 0.55, w * 0.46, h * 0.4, leaf, rng, 12);
  for (int i = 0; i < bloomCount && bloom; ++i) {
    double a = rng.Uni() * 2 * kPi, d = std::sqrt(rng.Uni()) * 0.8;
    double x = cx + std::cos(a) * w * 0.4 * d, y = h * 0.52 + std::sin(a) * h * 0.33 * d;
    double r = std::max(2.0, w * rng.Range(0.03, 0.05));
    for (int p = 0; p < 5; ++p) {
      double pa = p * 2 * kPi / 5 + rng.Uni();
      Ellipse(cr, x + std::cos(pa) * r * 0.8, y + std::sin(pa) * r * 0.8, r * 0.75, r * 0.75);
      Set(cr, bloom->Mix({1, 1, 1}, rng.Uni() * 0.3));
      cairo_fill(cr);
    }
    Ellipse(cr, x, y, r * 0.45, r * 0.45);
    Set(cr, Hex(0xffe066));
    cairo_fill(cr);
  }
  Tuft(cr, cx, h - 2, w * 0.7, h * 0.1, rng);
}

namespace {
void FlowerHead(cairo_t* cr, double x, double y, double r, FlowerStyle style, const Rgb& petal,
                const Rgb& centre, Rng& rng) {
  switch (style) {
    case FlowerStyle::Daisy:
    case FlowerStyle::Star: {
      int n = style == FlowerStyle::Daisy ? 10 : 6;
      for (int i = 0; i < n; ++i) {
        double a = i * 2 * kPi / n + rng.Range(-0.1, 0.1);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, a);
        Ellipse(cr, r * 0.55, 0, r * 0.5, r * (style == FlowerStyle::Daisy ? 0.18 : 0.28));
        cairo_restore(cr);
        Set(cr, petal);
        cairo_fill_preserve(cr);
        Outline(cr, petal.Dark(0.35), std::max(0.5, r * 0.05), 0.7);
      }
      Ellipse(cr, x, y, r * 0.32, r * 0.32);
      FillLit(cr, x, y, r * 0.32, centre, true);
      Outline(cr, centre.Dark(0.5), std::max(0.5, r * 0.05));
      break;
    }
    case FlowerStyle::Tulip: {
      cairo_new_path(cr);
      cairo_move_to(cr, x - r * 0.7, y - r * 0.5);
      cairo_curve_to(cr, x - r * 0.8, y + r * 0.5, x - r * 0.3, y + r * 0.8, x, y + r * 0.8);
      cairo_curve_to(cr, x + r * 0.3, y + r * 0.8, x + r * 0.8, y + r * 0.5, x + r * 0.7,
                     y - r * 0.5);
      cairo_line_to(cr, x + r * 0.35, y - r * 0.1);
      cairo_line_to(cr, x, y - r * 0.7);
      cairo_line_to(cr, x - r * 0.35, y - r * 0.1);
      cairo_close_path(cr);
      FillLit(cr, x, y, r, petal, true);
      Outline(cr, petal.Dark(0.5), std::max(0.6, r * 0.07));
      break;
    }
    case FlowerStyle::Rose:
    case FlowerStyle::Poppy: {
      Ellipse(cr, x, y, r, r * 0.9);
      FillLit(cr, x, y, r, petal, true);
      Outline(cr, petal.Dark(0.5), std::max(0.6, r * 0.07));
      if (style == FlowerStyle::Rose) {
        for (int i = 0; i < 3; ++i) {
          cairo_new_path(cr);
          cairo_arc(cr, x + r * 0.05 * i, y - r * 0.05 * i, r * (0.7 - 0.2 * i), kPi * (0.2 + i),
                    kPi * (1.4 + i));
          Outline(cr, petal.Dark(0.4), std::max(0.6, r * 0.08), 0.8);
        }
      } else {
        Ellipse(cr, x, y, r * 0.3, r * 0.3);
        Set(cr, Hex(0x222222));
        cairo_fill(cr);
      }
      break;
    }
    case FlowerStyle::Bell: {
      for (int i = 0; i < 3; ++i) {
        double bx = x + (i - 1) * r * 0.7, byy = y + std::abs(i - 1) * r * 0.5;
        cairo_new_path(cr);
        cairo_move_to(cr, bx - r * 0.4, byy + r * 0.4);
        cairo_curve_to(cr, bx - r * 0.45, byy - r * 0.4, bx + r * 0.45, byy - r * 0.4, bx + r * 0.4,
                       byy + r * 0.4);
        cairo_line_to(cr, bx + r * 0.2, byy + r * 0.3);
        cairo_line_to(cr, bx, byy + r * 0.45);
        cairo_line_to(cr, bx - r * 0.2, byy + r * 0.3);
        cairo_close_path(cr);
        FillLit(cr, bx, byy, r * 0.5, petal, true);
        Outline(cr, petal.Dark(0.5), std::max(0.5, r * 0.06));
      }
      break;
    }
  }
  (void)rng;
}
}  // namespace

void PaintFlower(cairo_t* cr, double w, double h, Rng& rng, FlowerStyle style, const Rgb& petal,
                 const Rgb& centre) {
  double cx = w / 2, by = h - 2;
  double r = std::min(w * 0.36, h * 0.26);
  double hy = r + 2;
  Stem(cr, cx, by, cx + rng.Range(-2, 2), hy, rng.Range(-3, 3), std::max(1.5, w * 0.06));
  Leaf(cr, cx, by - h * 0.15, h * 0.32, -kPi * 0.8, Hex(0x4f9e34));
  Leaf(cr, cx, by - h * 0.25, h * 0.28, -kPi * 0.2, Hex(0x5cae3c));
  FlowerHead(cr, cx, hy, r, style, petal, centre, rng);
  Tuft(cr, cx, by, w * 0.5, h * 0.12, rng);
}

void PaintBouquet(cairo_t* cr, double w, double h, Rng& rng, const std::vector<Rgb>& petals,
                  FlowerStyle style) {
  double cx = w / 2, by = h - 3;
  Foliage(cr, cx, h * 0.68, w * 0.42, h * 0.3, Hex(0x4a9a34), rng, 8);
  int n = 7;
  struct F {
    double x, y, r;
  };
  std::vector<F> fs;
  for (int i = 0; i < n; ++i) {
    double a = kPi * (1.1 + 0.8 * i / (n - 1));
    double d = i % 2 ? 0.55 : 0.85;
    fs.push_back({cx + std::cos(a) * w * 0.36 * d, h * 0.5 + std::sin(a) * h * 0.32 * d,
                  std::min(w, h) * rng.Range(0.11, 0.14)});
  }
  fs.push_back({cx, h * 0.42, std::min(w, h) * 0.15});
  std::sort(fs.begin(), fs.end(), [](const F& a, const F& b) { return a.y < b.y; });
  for (size_t i = 0; i < fs.size(); ++i) {
    Stem(cr, cx, by - h * 0.15, fs[i].x, fs[i].y, 0, 1.5);
    const Rgb& p = petals[i % petals.size()];
    FlowerHead(cr, fs[i].x, fs[i].y, fs[i].r, style, p, Hex(0xffd23a), rng);
  }
  Tuft(cr, cx, by, w * 0.7, h * 0.1, rng);
}

void PaintSunflower(cairo_t* cr, double w, double h, Rng& rng) {
  double cx = w / 2, by = h - 3;
  double r = w * 0.32;
  Stem(cr, cx, by, cx + 3, r + 6, 4, std::max(3.0, w * 0.06));
  for (int i = 0; i < 3; ++i) {
    Leaf(cr, cx + 1, by - h * (0.2 + 0.18 * i), w * 0.42, i % 2 ? -kPi * 0.15 : -kPi * 0.85,
         Hex(0x4f9e34));
  }
  double hx = cx + 3, hy = r + 6;
  for (int ring = 0; ring < 2; ++ring)
    for (int i = 0; i < 16; ++i) {
      double a = (i + ring * 0.5) * 2 * kPi / 16;
      cairo_save(cr);
      cairo_translate(cr, hx, hy);
      cairo_rotate(cr, a);
      Ellipse(cr, r * 0.72, 0, r * 0.38, r * 0.13);
      cairo_restore(cr);
      Set(cr, ring ? Hex(0xffd21f) : Hex(0xf2a900));
      cairo_fill_preserve(cr);
      Outline(cr, Hex(0xb07000), 0.8, 0.7);
    }
  Ellipse(cr, hx, hy, r * 0.45, r * 0.45);
  FillLit(cr, hx, hy, r * 0.45, Hex(0x6b3d14), true);
  Outline(cr, Hex(0x3a1f08), 1.2);
  for (int i = 0; i < 24; ++i) {
    double a = i * 2.39996, d = std::sqrt(i / 24.0) * r * 0.38;
    Ellipse(cr, hx + std::cos(a) * d, hy + std::sin(a) * d, 1.1, 1.1);
    Set(cr, Hex(0x2e1806), 0.8);
    cairo_fill(cr);
  }
  Tuft(cr, cx, by, w * 0.6, h * 0.08, rng);
}

void PaintGnome(cairo_t* cr, double w, double h, Rng& rng, const Rgb& hat, const Rgb& shirt,
                int prop) {
  double cx = w / 2, by = h - 3;
  double bodyW = w * 0.36;
  Rgb skin = Hex(0xf6c9a0), boots = Hex(0x5a3a22), beard = Hex(0xf4f4f0);
  // boots
  for (int s = -1; s <= 1; s += 2) {
    Ellipse(cr, cx + s * bodyW * 0.45, by - 3, bodyW * 0.42, 3.5);
    FillLit(cr, cx + s * bodyW * 0.45, by - 3, bodyW * 0.4, boots, true);
    Outline(cr, boots.Dark(0.5), 1);
  }
  // trousers + coat
  double coatTop = h * 0.45;
  cairo_new_path(cr);
  cairo_move_to(cr, cx - bodyW, by - 5);
  cairo_curve_to(cr, cx - bodyW * 1.1, coatTop + h * 0.15, cx - bodyW * 0.6, coatTop, cx, coatTop);
  cairo_curve_to(cr, cx + bodyW * 0.6, coatTop, cx + bodyW * 1.1, coatTop + h * 0.15, cx + bodyW,
                 by - 5);
  cairo_close_path(cr);
  FillLit(cr, cx, (coatTop + by) / 2, bodyW * 1.3, shirt, true);
  Outline(cr, shirt.Dark(0.55), 1.2);
  // belt
  cairo_rectangle(cr, cx - bodyW * 0.95, by - h * 0.2, bodyW * 1.9, h * 0.05);
  Set(cr, Hex(0x3b2a1a));
  cairo_fill(cr);
  cairo_rectangle(cr, cx - 2.5, by - h * 0.205, 5, h * 0.06);
  Set(cr, Hex(0xf0c830));
  cairo_fill(cr);
  // arms and prop
  double armY = coatTop + h * 0.12;
  for (int s = -1; s <= 1; s += 2) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx + s * bodyW * 0.7, armY);
    QuadTo(cr, cx + s * bodyW * 1.25, armY + h * 0.05, cx + s * bodyW * 1.05, armY + h * 0.16);
    StrokeCased(cr, shirt.Dark(0.55), bodyW * 0.5, shirt, bodyW * 0.36);
    Ellipse(cr, cx + s * bodyW * 1.05, armY + h * 0.17, bodyW * 0.2, bodyW * 0.2);
    Set(cr, skin);
    cairo_fill(cr);
  }
  double px = cx + bodyW * 1.05, py = armY + h * 0.17;
  if (prop == 1) {  // lantern
    cairo_rectangle(cr, px - 3, py, 6, 9);
    Set(cr, Hex(0xffe27a));
    cairo_fill_preserve(cr);
    Outline(cr, Hex(0x333333), 1);
  } else if (prop == 2) {  // little shovel
    cairo_new_path(cr);
    cairo_move_to(cr, px, py - h * 0.2);
    cairo_line_to(cr, px, by - 4);
    Outline(cr, Hex(0x8a5a2b), 2);
    cairo_new_path(cr);
    cairo_move_to(cr, px - 3.5, by - 10);
    cairo_line_to(cr, px + 3.5, by - 10);
    cairo_line_to(cr, px, by - 2);
    cairo_close_path(cr);
    Set(cr, Hex(0xb0b8c0));
    cairo_fill(cr);
  } else if (prop == 3) {  // flower
    cairo_new_path(cr);
    cairo_move_to(cr, px, py);
    cairo_line_to(cr, px + 2, py - h * 0.14);
    Outline(cr, Hex(0x3f8a2a), 1.3);
    Ellipse(cr, px + 2, py - h * 0.15, 3.2, 3.2);
    Set(cr, Hex(0xff5fa0));
    cairo_fill(cr);
  }
  // head: face, nose, beard
  double headY = coatTop - h * 0.02;
  double headR = w * 0.2;
  Ellipse(cr, cx, headY, headR, headR * 0.95);
  FillLit(cr, cx, headY, headR, skin, true);
  Outline(cr, skin.Dark(0.45), 1);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - headR * 1.05, headY - headR * 0.05);
  cairo_curve_to(cr, cx - headR * 1.1, headY + headR * 1.6, cx - headR * 0.2, headY + headR * 2.3,
                 cx, headY + headR * 2.4);
  cairo_curve_to(cr, cx + headR * 0.2, headY + headR * 2.3, cx + headR * 1.1, headY + headR * 1.6,
                 cx + headR * 1.05, headY - headR * 0.05);
  cairo_curve_to(cr, cx + headR * 0.6, headY + headR * 0.5, cx - headR * 0.6, headY + headR * 0.5,
                 cx - headR * 1.05, headY - headR * 0.05);
  cairo_close_path(cr);
  FillLit(cr, cx, headY + headR, headR * 1.5, beard, true);
  Outline(cr, Hex(0xb8b8b0), 1);
  Ellipse(cr, cx, headY + headR * 0.15, headR * 0.32, headR * 0.28);
  FillLit(cr, cx, headY + headR * 0.15, headR * 0.32, Hex(0xf09a80), true);
  Outline(cr, Hex(0xb06050), 0.8);
  for (int s = -1; s <= 1; s += 2) {
    Ellipse(cr, cx + s * headR * 0.42, headY - headR * 0.2, headR * 0.1, headR * 0.13);
    Set(cr, Hex(0x222222));
    cairo_fill(cr);
  }
  // pointed hat
  double hatBase = headY - headR * 0.45;
  double tipX = cx + rng.Range(-w * 0.12, w * 0.12);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - headR * 1.2, hatBase);
  cairo_curve_to(cr, cx - headR * 0.6, hatBase - h * 0.15, tipX - 2, 6, tipX, 2);
  cairo_curve_to(cr, tipX + 2, 6, cx + headR * 0.6, hatBase - h * 0.15, cx + headR * 1.2, hatBase);
  cairo_curve_to(cr, cx + headR * 0.4, hatBase + headR * 0.3, cx - headR * 0.4,
                 hatBase + headR * 0.3, cx - headR * 1.2, hatBase);
  cairo_close_path(cr);
  FillLit(cr, cx, hatBase - h * 0.12, headR * 1.6, hat, true);
  Outline(cr, hat.Dark(0.55), 1.2);
}

void PaintBalloons(cairo_t* cr, double w, double h, Rng& rng, const std::vector<Rgb>& colours) {
  double cx = w / 2, by = h - 3;
  // weight on the lawn that holds the strings
  double knotY = by - 8;
  size_t n = colours.size();
  struct B {
    double x, y, r;
  };
  std::vector<B> bs;
  for (size_t i = 0; i < n; ++i) {
    double f = n == 1 ? 0.5 : double(i) / (n - 1);
    double r = w * rng.Range(0.19, 0.23);
    double x = r + 2 + (w - 2 * r - 4) * f;
    double y = r + 3 + (i % 2 ? h * 0.12 : 0) + rng.Range(0, h * 0.05);
    bs.push_back({x, y, r});
  }
  for (auto& b : bs) {
    cairo_new_path(cr);
    cairo_move_to(cr, b.x, b.y + b.r * 1.15);
    cairo_curve_to(cr, b.x + 4, (b.y + knotY) / 2, cx - 4, (b.y + knotY) / 2 + 8, cx, knotY);
    Outline(cr, Hex(0x666666), 0.9, 0.9);
  }
  for (size_t i = 0; i < n; ++i) {
    auto& b = bs[i];
    cairo_new_path(cr);
    cairo_move_to(cr, b.x, b.y + b.r * 1.15);
    cairo_curve_to(cr, b.x - b.r * 1.25, b.y + b.r * 0.4, b.x - b.r * 1.05, b.y - b.r * 1.1, b.x,
                   b.y - b.r * 1.05);
    cairo_curve_to(cr, b.x + b.r * 1.05, b.y - b.r * 1.1, b.x + b.r * 1.25, b.y + b.r * 0.4, b.x,
                   b.y + b.r * 1.15);
    cairo_close_path(cr);
    FillLit(cr, b.x, b.y, b.r * 1.1, colours[i], true);
    Outline(cr, colours[i].Dark(0.5), 1.1);
    cairo_new_path(cr);
    cairo_move_to(cr, b.x - 3, b.y + b.r * 1.25);
    cairo_line_to(cr, b.x + 3, b.y + b.r * 1.25);
    cairo_line_to(cr, b.x, b.y + b.r * 1.1);
    cairo_close_path(cr);
    Set(cr, colours[i].Dark(0.3));
    cairo_fill(cr);
    Ellipse(cr, b.x - b.r * 0.4, b.y - b.r * 0.45, b.r * 0.22, b.r * 0.32);
    Set(cr, {1, 1, 1}, 0.7);
    cairo_fill(cr);
  }
  // little stone weight with a bow
  Ellipse(cr, cx, by - 4, w * 0.13, 4.5);
  FillLit(cr, cx, by - 4, w * 0.13, Hex(0x9a9a9a), true);
  Outline(cr, Hex(0x505050), 1);
  Ellipse(cr, cx, knotY, 2.2, 2.2);
  Set(cr, Hex(0xd03030));
  cairo_fill(cr);
}

void PaintFountain(cairo_t* cr, double w, double h, Rng& rng, int style) {
  double cx = w / 2;
  Rgb stone = style == 1 ? Hex(0xd9cdb4) : style == 2 ? Hex(0xc9c6c0) : Hex(0xe3d3c0);
  Rgb water = Hex(0x58b8e8);
  double baseRy = h * 0.16, baseRx = w * 0.47, baseCy = h - baseRy - 6;
  // outer basin wall: the lower half-ellipse joined to the rim by straight sides
  double rimY = baseCy - h * 0.07;
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, baseCy);
  cairo_scale(cr, baseRx, baseRy);
  cairo_arc(cr, 0, 0, 1, 0, kPi);
  cairo_restore(cr);
  cairo_line_to(cr, cx - baseRx, rimY);
  cairo_line_to(cr, cx + baseRx, rimY);
  cairo_close_path(cr);
  FillLinear(cr, cx - baseRx, 0, cx + baseRx, 0,
             {{0, stone.Light(0.2)}, {0.5, stone}, {1, stone.Dark(0.35)}}, true);
  Outline(cr, stone.Dark(0.55), 1.3);
  // rim and water
  Ellipse(cr, cx, baseCy - h * 0.07, baseRx, baseRy);
  Set(cr, stone.Light(0.3));
  cairo_fill_preserve(cr);
  Outline(cr, stone.Dark(0.5), 1.3);
  Ellipse(cr, cx, baseCy - h * 0.07, baseRx * 0.86, baseRy * 0.8);
  FillLinear(cr, 0, baseCy - h * 0.07 - baseRy, 0, baseCy,
             {{0, water.Dark(0.25)}, {1, water.Light(0.3)}});
  for (int i = 0; i < 5; ++i) {
    double rr = rng.Range(0.25, 0.75);
    Ellipse(cr, cx + rng.Range(-0.3, 0.3) * baseRx, baseCy - h * 0.07, baseRx * rr * 0.5,
            baseRy * rr * 0.4);
    Outline(cr, {1, 1, 1}, 1, 0.35);
  }
  // column and upper bowls
  int tiers = style == 3 ? 2 : 1;
  double top = baseCy - h * 0.07;
  double colW = w * 0.07;
  double colTop = h * (style == 3 ? 0.28 : 0.4);
  cairo_rectangle(cr, cx - colW, colTop, colW * 2, top - colTop);
  Shade(cr, cx - colW, 0, cx + colW, 0, stone, 0.2, 0.35);
  Outline(cr, stone.Dark(0.55), 1);
  double bowlY = colTop;
  double jetTop = 4;
  for (int t = 0; t < tiers; ++t) {
    double bw = w * (t == 0 ? 0.3 : 0.18), bh = h * 0.06;
    double y = t == 0 ? (tiers == 2 ? h * 0.5 : bowlY) : bowlY;
    if (tiers == 2 && t == 1) {
      y = h * 0.3;
    }
    cairo_new_path(cr);
    cairo_move_to(cr, cx - bw, y);
    cairo_curve_to(cr, cx - bw * 0.8, y + bh * 2.2, cx + bw * 0.8, y + bh * 2.2, cx + bw, y);
    cairo_close_path(cr);
    FillLit(cr, cx, y + bh, bw, stone, true);
    Outline(cr, stone.Dark(0.55), 1.2);
    Ellipse(cr, cx, y, bw, bh * 0.8);
    Set(cr, water.Light(0.2));
    cairo_fill_preserve(cr);
    Outline(cr, stone.Dark(0.4), 1);
    // water falling from the bowl's rim
    for (int s = -1; s <= 1; s += 2) {
      cairo_new_path(cr);
      cairo_move_to(cr, cx + s * bw, y);
      cairo_curve_to(cr, cx + s * bw * 1.25, y + 4, cx + s * bw * 1.3, y + (top - y) * 0.5,
                     cx + s * bw * 1.35, top + 2);
      Outline(cr, water.Light(0.5), 2.5, 0.75);
    }
  }
  // central jet
  double jy = tiers == 2 ? h * 0.3 : bowlY;
  for (int s = -1; s <= 1; ++s) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, jy);
    cairo_curve_to(cr, cx + s * 2, jetTop, cx + s * w * 0.1, jetTop, cx + s * w * 0.16,
                   jy - h * 0.02);
    Outline(cr, water.Light(0.55), s == 0 ? 3 : 2, 0.8);
  }
  for (int i = 0; i < 14; ++i) {
    double a = rng.Uni() * 2 * kPi;
    Ellipse(cr, cx + std::cos(a) * w * 0.14, jy + std::sin(a) * h * 0.04 - 2, 1.3, 1.3);
    Set(cr, {1, 1, 1}, 0.85);
    cairo_fill(cr);
  }
  if (style == 2) {  // flowers round the basin
    for (int i = 0; i < 10; ++i) {
      double a = kPi * (0.1 + 0.8 * i / 9.0);
      double x = cx + std::cos(a) * baseRx * 0.98, y = baseCy + std::sin(a) * baseRy * 0.9;
      Ellipse(cr, x, y, 3.2, 3.2);
      Set(cr, i % 2 ? Hex(0xff7ab0) : Hex(0xffd84a));
      cairo_fill(cr);
    }
  }
}

void PaintPebbles(cairo_t* cr, double w, double h, Rng& rng, int count, const Rgb& tone) {
  // a soft bed of grit under the pebbles keeps the tile solid
  if (count > 4) {
    BlobPath(cr, w / 2, h / 2, w * 0.47, h * 0.45, 12, 0.12, rng);
    Set(cr, tone.Mix(Hex(0xb09a7a), 0.5), 0.9);
    cairo_fill(cr);
  }
  for (int i = 0; i < count; ++i) {
    double r = std::min(w, h) * (count > 4 ? rng.Range(0.08, 0.15) : rng.Range(0.22, 0.32));
    double a = rng.Uni() * 2 * kPi, d = std::sqrt(rng.Uni());
    double x = w / 2 + std::cos(a) * (w / 2 - r - 1) * d;
    double y = h / 2 + std::sin(a) * (h / 2 - r - 1) * d;
    BlobPath(cr, x, y, r, r * rng.Range(0.65, 0.85), 7, 0.15, rng);
    Rgb c = tone.Mix(Hex(0xffffff), rng.Range(-0.15, 0.35));
    if (rng.Uni() < 0.3) c = c.Mix(Hex(0x9a8470), 0.4);
    FillLit(cr, x, y, r, c, true);
    Outline(cr, c.Dark(0.5), std::max(0.7, r * 0.12), 0.8);
  }
}

void PaintEarth(cairo_t* cr, double w, double h, Rng& rng, const Rgb& tone) {
  BlobPath(cr, w / 2, h / 2, w * 0.48, h * 0.46, 12, 0.1, rng);
  FillRadial(cr, w * 0.4, h * 0.35, 2, w / 2, h / 2, w * 0.55,
             {{0, tone.Light(0.12)}, {0.8, tone}, {1, tone.Dark(0.15)}}, true);
  Outline(cr, tone.Dark(0.3), 1.2, 0.6);
  for (int i = 0; i < int(w * h / 40); ++i) {
    double a = rng.Uni() * 2 * kPi, d = std::sqrt(rng.Uni()) * 0.85;
    double x = w / 2 + std::cos(a) * w * 0.46 * d, y = h / 2 + std::sin(a) * h * 0.44 * d;
    Ellipse(cr, x, y, rng.Range(0.6, 1.8), rng.Range(0.5, 1.3));
    Set(cr, rng.Uni() < 0.5 ? tone.Dark(0.3) : tone.Light(0.3), 0.7);
    cairo_fill(cr);
  }
}

void PaintFlagstones(cairo_t* cr, double w, double h, Rng& rng) {
  BlobPath(cr, w / 2, h / 2, w * 0.48, h * 0.46, 12, 0.08, rng);
  Set(cr, Hex(0x8a7a62));
  cairo_fill(cr);
  int cols = 3, rows = 2;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      double cw = w / cols, ch = h / rows;
      double x = (i + 0.5) * cw + rng.Range(-2, 2), y = (j + 0.5) * ch + rng.Range(-2, 2);
      double dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
      if (dx * dx + dy * dy > 1.05) continue;
      BlobPath(cr, x, y, cw * 0.45, ch * 0.42, 6, 0.12, rng);
      Rgb c = Hex(0xb8b2a6).Mix(Hex(0xd8cfbf), rng.Uni());
      FillLit(cr, x, y, cw * 0.45, c, true);
      Outline(cr, c.Dark(0.45), 1.1, 0.8);
    }
}

void PaintWheelbarrow(cairo_t* cr, double w, double h, Rng& rng, const Rgb& load, bool grass) {
  Rgb body = Hex(0x3f8fd0), wood = Hex(0x9a6a3a);
  double wheelR = h * 0.17;
  double wx = w * 0.2, wy = h - wheelR - 3;
  // handles
  for (int s = 0; s < 2; ++s) {
    cairo_new_path(cr);
    cairo_move_to(cr, wx, wy);
    cairo_line_to(cr, w * 0.97, h * (0.42 + 0.1 * s));
    StrokeCased(cr, wood.Dark(0.4), h * 0.07, wood, h * 0.045);
  }
  // legs
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.7, h * 0.6);
  cairo_line_to(cr, w * 0.72, h - 4);
  Outline(cr, wood.Dark(0.3), h * 0.05, 1);
  // load above the tray
  double trayTop = h * 0.42;
  BlobPath(cr, w * 0.46, trayTop, w * 0.33, h * 0.2, 12, 0.15, rng);
  FillLit(cr, w * 0.46, trayTop, w * 0.33, load, true);
  Outline(cr, load.Dark(0.5), 1.2);
  if (grass) {
    for (int i = 0; i < 40; ++i) {
      double x = w * 0.46 + rng.Range(-w * 0.3, w * 0.3);
      double y = trayTop + rng.Range(-h * 0.12, h * 0.08);
      cairo_new_path(cr);
      cairo_move_to(cr, x, y + 3);
      cairo_line_to(cr, x + rng.Range(-3, 3), y - rng.Range(3, 8));
      Outline(cr, load.Mix(rng.Uni() < 0.5 ? load.Light(0.5) : load.Dark(0.4), 0.7), 1.2, 1);
    }
  }
  // tray
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.1, trayTop);
  cairo_line_to(cr, w * 0.82, trayTop);
  cairo_line_to(cr, w * 0.68, h * 0.72);
  cairo_line_to(cr, w * 0.28, h * 0.72);
  cairo_close_path(cr);
  Shade(cr, 0, trayTop, 0, h * 0.72, body, 0.3, 0.3);
  Outline(cr, body.Dark(0.6), 1.5);
  cairo_new_path(cr);
  cairo_move_to(cr, w * 0.1, trayTop);
  cairo_line_to(cr, w * 0.82, trayTop);
  Outline(cr, body.Light(0.5), 2.5);
  // wheel
  Ellipse(cr, wx, wy, wheelR, wheelR);
  Set(cr, Hex(0x333333));
  cairo_fill(cr);
  Ellipse(cr, wx, wy, wheelR * 0.55, wheelR * 0.55);
  Set(cr, Hex(0xd0d0d0));
  cairo_fill(cr);
  Ellipse(cr, wx, wy, wheelR * 0.2, wheelR * 0.2);
  Set(cr, Hex(0x666666));
  cairo_fill(cr);
}

}  // namespace forge
