/*
 * Paints the garden's objects and ground tiles with cairo onto a caller's context; most public
 * Paint functions fill a w by h box whose lowest few pixels are the ground line. Every random
 * choice is drawn from the Rng the caller passes, in a fixed order, so one seed repeats one
 * picture, and adding, removing or reordering a draw reshapes everything drawn after it. Shared
 * helpers build the recurring parts: leafy crowns, florets and flower heads, grass tufts, stones,
 * and patches of earth that are built on a private canvas and then copied in. Each object is laid
 * down back to front, with shadows and rims first and details over them.
 */
#include "garden_art.h"

#include <algorithm>
#include <memory>

#include "paint.h"

namespace forge {

namespace {

// Quadratic curve from the current point, as cairo only has cubics.
void QuadTo(cairo_t* cr, double x1, double y1, double x2, double y2) {
  // Lifts the quadratic control point to two cubic ones two thirds of the way from each end: from
  // (0,0) with control (3,3) to (6,0), the cubic controls are (2,2) and (4,2).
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
  // (nx, ny) is the unit normal to the leaf's axis scaled to its half-width, so the first curve
  // bulges to one side, the second returns along the other, and the two meet in points at base and
  // tip.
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
  // The midrib stops at 80% of the length so it fades out before the tip.
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + ca * len * 0.8, y + sa * len * 0.8);
  Outline(cr, c.Dark(0.35), std::max(0.4, len * 0.03), 0.5);
}

void Stem(cairo_t* cr, double x0, double y0, double x1, double y1, double bend, double width) {
  cairo_new_path(cr);
  cairo_move_to(cr, x0, y0);
  // The controls sit a third and two thirds of the way down, pushed sideways by bend and by half
  // of it the other way, giving a gentle S when bend is not zero.
  cairo_curve_to(cr, x0 + bend, (y0 * 2 + y1) / 3, x1 - bend * 0.5, (y0 + y1 * 2) / 3, x1, y1);
  StrokeCased(cr, Hex(0x2f6b22), width + 1.2, Hex(0x5aa83a), width);
}

// One grass blade, half a base wide each side of x, leaning to its tip.
void Blade(cairo_t* cr, double x, double by, double hh, double lean, double half, const Rgb& c) {
  cairo_new_path(cr);
  // The base runs from x - half to x + half; both sides curve in to the tip at (x + lean, by -
  // hh), the right side's control sitting half/2 further right.
  cairo_move_to(cr, x - half, by);
  QuadTo(cr, x + lean * 0.3, by - hh * 0.6, x + lean, by - hh);
  QuadTo(cr, x + lean * 0.3 + half / 2, by - hh * 0.6, x + half, by);
  cairo_close_path(cr);
  Set(cr, c);
  cairo_fill(cr);
}

// Grass tuft that grounds an object on the lawn.
void Tuft(cairo_t* cr, double cx, double by, double wdt, double hgt, Rng& rng) {
  // One blade per 2.5 px of width, at least five: a tuft 30 wide gets 12 blades. Each blade takes
  // four draws from rng.
  int n = std::max(5, int(wdt / 2.5));
  for (int i = 0; i < n; ++i) {
    double x = cx + rng.Range(-wdt / 2, wdt / 2);
    double hh = hgt * rng.Range(0.5, 1.0);
    double lean = rng.Range(-hgt * 0.4, hgt * 0.4);
    Blade(cr, x, by, hh, lean, 1.2, Hex(0x4f9a2c).Mix(Hex(0x8fcf4a), rng.Uni()));
  }
}

// Leafy mass, painted the way the gnomes and fountains are: clumps with
// soft scalloped rims (so the crown's outline is a run of leafy bumps, not a
// polygon), each lit from the top left, the upper ones casting a soft
// shadow on those below, with single leaves picked out along their edges.
void Foliage(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& leaf, Rng& rng,
             int clusters) {
  struct C {
    double x, y, r, phase;
    int bumps;
  };
  const double rmin = std::min(rx, ry);
  // Outline width grows with the crown but never drops below 0.9 px.
  const double ow = std::max(0.9, rmin * 0.024);
  // How far a clump reaches from its middle: its bumps' tips and the rim's
  // outline. The crown stays inside rx, ry, and so inside its picture: a
  // clump past the picture's edge would be cut off straight.
  const auto reach = [&](double r) { return r * 1.16 + ow; };
  std::vector<C> cs;
  auto add = [&](double x, double y, double r) {
    const double in = reach(r);
    // Clumps are pulled in along each axis until their reach lies inside the box.
    x = std::clamp(x, cx - rx + in, cx + rx - in);
    y = std::clamp(y, cy - ry + in, cy + ry - in);
    // Each clump gets a random phase for its scallops and at least 7 bumps: a clump of radius 20
    // gets 8 to 10, one of radius 10 gets 7.
    cs.push_back({x, y, r, rng.Uni() * kPi, std::max(7, int(r * 0.4) + rng.Int(3))});
  };
  // a ring of clumps along the rim keeps the outline bumpy, on a gently
  // lobed round so no two crowns share one shape
  double edge = rmin * 0.4;
  // Clump count follows the rim length over the spacing 1.45 * edge, at least 7: for rx 46 and ry
  // 40, edge is 16 and the ring has 11 clumps.
  int ring = std::max(7, int(kPi * (rx + ry) / (edge * 1.45)));
  double p2 = rng.Uni() * 2 * kPi, p3 = rng.Uni() * 2 * kPi;
  for (int i = 0; i < ring; ++i) {
    double a = 2 * kPi * (i + rng.Range(-0.25, 0.25)) / ring;
    // The two sine terms bend the rim radius between 0.9 and 1.0 of rx, ry, with random phases per
    // crown.
    double lobe = 0.95 + 0.025 * std::sin(2 * a + p2) + 0.025 * std::sin(3 * a + p3);
    double r = edge * rng.Range(0.75, 1.2);
    // Each ring clump's centre is set in by its own reach so its outer bumps touch the lobed rim
    // rather than cross it.
    add(cx + std::cos(a) * (rx * lobe - reach(r)), cy + std::sin(a) * (ry * lobe - reach(r)), r);
  }
  for (int i = 0; i < clusters / 2; ++i) {
    // Taking the square root of a uniform draw spreads the inner clumps evenly over the area of
    // the inner half of the crown instead of bunching them at the middle.
    double a = rng.Uni() * 2 * kPi, d = std::sqrt(rng.Uni()) * 0.5;
    add(cx + std::cos(a) * rx * d, cy + std::sin(a) * ry * d, rmin * rng.Range(0.4, 0.52));
  }
  // the lower clumps first: those above overlap them and shade them
  std::sort(cs.begin(), cs.end(), [](const C& a, const C& b) { return a.y > b.y; });
  auto clump = [&](const C& c, double grow) {
    ScallopPath(cr, c.x, c.y, c.r + grow, c.bumps, c.phase, 0.14);
  };
  // the outline: every clump's rim stroked wide, then the mass filled over
  // it, so only the outer edge stays
  for (const C& c : cs) clump(c, 0);
  // Stroked at twice ow: the fill painted straight after covers the inner half of every rim and
  // all the rims inside the mass, leaving a band ow wide round the outside.
  Stroke(cr, Shaded(leaf, 0.7), ow * 2, 0.85);
  for (const C& c : cs) clump(c, 0);
  // The mass is kept as a path to clip everything that follows, so shadows and leaves never spill
  // past the outline.
  cairo_path_t* mass = cairo_copy_path(cr);
  Set(cr, Shaded(leaf, 0.45));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, mass);
  cairo_clip(cr);
  for (const C& c : cs) {
    // top left catches the sun, bottom right sits in shade
    double lit = std::clamp(0.55 - 0.55 * (c.y - cy) / ry - 0.3 * (c.x - cx) / rx, 0.0, 1.0);
    Rgb tone = lit > 0.5 ? Sunlit(leaf, (lit - 0.5) * 0.7) : Shaded(leaf, (0.5 - lit) * 0.6);
    // soft shadow on what lies below
    cairo_new_path(cr);
    // The shadow is a ring fading from 40% at 0.7 r to nothing at 1.3 r, offset down; it is
    // painted before the clump's own fill, so it falls only on clumps painted earlier, which sit
    // lower.
    cairo_arc(cr, c.x + c.r * 0.1, c.y + c.r * 0.3, c.r * 1.3, 0, 2 * kPi);
    FillRadial(cr, c.x + c.r * 0.1, c.y + c.r * 0.3, c.r * 0.7, c.x + c.r * 0.1, c.y + c.r * 0.3,
               c.r * 1.3, {{0, Shaded(leaf, 0.7), 0.4}, {1, Shaded(leaf, 0.7), 0.0}});
    clump(c, 0);
    FillRadial(cr, c.x - c.r * 0.35, c.y - c.r * 0.45, c.r * 0.1, c.x, c.y, c.r * 1.1,
               {{0, Sunlit(tone, 0.3)}, {0.55, tone}, {1, Shaded(tone, 0.22)}});
    // single leaves picked out: bright along the lit rim, dark in the shade
    int n = std::max(4, int(c.r / 1.8));
    for (int k = 0; k < n; ++k) {
      // Angles from 0.95 pi to 1.85 pi put these bright leaves on the upper left of the clump,
      // since y grows downward; each lies across its radius, turned by up to half a radian.
      double a = kPi * rng.Range(0.95, 1.85), d = c.r * rng.Range(0.55, 0.88);
      double len = std::max(2.4, c.r * rng.Range(0.22, 0.32));
      AlmondPath(cr, c.x + std::cos(a) * d, c.y + std::sin(a) * d, len, len * 0.42,
                 a + kPi / 2 + rng.Range(-0.5, 0.5));
      Set(cr, Sunlit(tone, rng.Range(0.35, 0.6)), 0.75);
      cairo_fill(cr);
    }
    for (int k = 0; k < n / 2; ++k) {
      // Angles from 0.15 pi to 0.85 pi put the darker leaves on the clump's lower side.
      double a = kPi * rng.Range(0.15, 0.85), d = c.r * rng.Range(0.45, 0.8);
      double len = std::max(2.4, c.r * rng.Range(0.2, 0.3));
      AlmondPath(cr, c.x + std::cos(a) * d, c.y + std::sin(a) * d, len, len * 0.42,
                 a + kPi / 2 + rng.Range(-0.5, 0.5));
      Set(cr, Shaded(tone, 0.4), 0.4);
      cairo_fill(cr);
    }
  }
  // the whole crown rounds away into shade at the bottom
  cairo_new_path(cr);
  cairo_append_path(cr, mass);
  // A last translucent wash over the whole mass, still inside the clip, lightens the top left and
  // darkens the bottom right of the crown as one shape.
  FillLinear(cr, cx - rx * 0.4, cy - ry, cx + rx * 0.3, cy + ry,
             {{0, Sunlit(leaf, 0.5), 0.12}, {0.5, leaf, 0.0}, {1, Shaded(leaf, 0.8), 0.3}});
  // Restoring ends the clip; the copied path is freed only after its last use.
  cairo_restore(cr);
  cairo_path_destroy(mass);
}

// A small five-petalled flower for bushes and blossoming crowns: shaded
// petals with a fine rim round a lit centre.
void Floret(cairo_t* cr, double x, double y, double r, const Rgb& petal, const Rgb& centre,
            Rng& rng) {
  // A random turn keeps neighbouring florets from lining up; the five petals then sit 72 degrees
  // apart, each centred 0.55 r out.
  double turn = rng.Uni() * kPi;
  for (int p = 0; p < 5; ++p) {
    double a = turn + p * 2 * kPi / 5;
    double px = x + std::cos(a) * r * 0.55, py = y + std::sin(a) * r * 0.55;
    Ellipse(cr, px, py, r * 0.55, r * 0.42, a);
    // Every petal's gradient starts from the same point up and left of the floret's centre, so the
    // whole flower is lit from one side.
    FillRadial(cr, x - r * 0.3, y - r * 0.4, r * 0.1, x, y, r * 1.2,
               {{0, Sunlit(petal, 0.3)}, {0.6, petal}, {1, Shaded(petal, 0.2)}}, true);
    Stroke(cr, Shaded(petal, 0.5), std::max(0.5, r * 0.09), 0.55);
  }
  Ellipse(cr, x, y, r * 0.32, r * 0.32);
  FillLit(cr, x, y, r * 0.32, centre);
}

void Trunk(cairo_t* cr, double cx, double by, double top, double wdt, const Rgb& bark) {
  cairo_new_path(cr);
  // The trunk flares to 0.95 wdt each side at the ground and narrows to 0.35 wdt where it meets
  // the crown.
  cairo_move_to(cr, cx - wdt * 0.95, by);
  cairo_curve_to(cr, cx - wdt * 0.5, by - 3, cx - wdt * 0.5, by - (by - top) * 0.4, cx - wdt * 0.35,
                 top);
  cairo_line_to(cr, cx + wdt * 0.35, top);
  cairo_curve_to(cr, cx + wdt * 0.5, by - (by - top) * 0.4, cx + wdt * 0.5, by - 3, cx + wdt * 0.95,
                 by);
  cairo_close_path(cr);
  // The gradient spans the trunk's full width, light on the left and dark on the right.
  FillLinear(cr, cx - wdt, 0, cx + wdt, 0,
             {{0, bark.Light(0.25)}, {0.6, bark}, {1, bark.Dark(0.35)}}, true);
  Outline(cr, bark.Dark(0.55), std::max(1.0, wdt * 0.12));
}

}  // namespace

void PaintTree(cairo_t* cr, double w, double h, Rng& rng, TreeStyle style, const Rgb& leaf) {
  // by, 3 px above the bottom, is the ground line the trunk and grass stand on.
  double cx = w / 2, by = h - 3;
  Rgb bark = style == TreeStyle::Birch ? Hex(0xeae6dc) : Hex(0x7a5230);
  double tw = w * (style == TreeStyle::Conifer ? 0.08 : 0.09);
  if (style == TreeStyle::Conifer) {
    Trunk(cr, cx, by, h * 0.7, tw, bark);
    // tiers of drooping boughs with soft rounded tips, lit from the left;
    // each tier shades the top of the one below it
    const int tiers = 4;
    struct Tier {
      double top, ty, half;
      std::vector<double> dip;  // how far each bough tip hangs
    };
    std::vector<Tier> ts;
    for (int t = 0; t < tiers; ++t) {
      // Tier 0 is the lowest and widest; each tier up sits 0.2 h higher and 0.1 w narrower. For w
      // 80, h 100 the lowest spans ty 78 and half 38.4, the top one ty 18 and half 14.4.
      double ty = h * (0.78 - 0.2 * t), half = w * (0.48 - 0.1 * t);
      // The apex is 0.34 h above the tier's base but never above 1.5% of h, so the top tier's
      // point stays inside the picture.
      Tier tier{std::max(h * 0.015, ty - h * 0.34), ty, half, {}};
      // One bough tip per max(8, 0.13 w) px of width, at least three: the lowest tier above gets
      // 7, the top one 3.
      int n = std::max(3, int(half * 2 / std::max(8.0, w * 0.13)));
      // The sags are drawn once and stored, so tracing the same tier twice, for the shadow and for
      // the body, gives one identical shape.
      for (int i = 0; i < n; ++i) tier.dip.push_back(h * rng.Range(0.02, 0.035));
      ts.push_back(tier);
    }
    auto tierPath = [&](const Tier& t, double dy) {
      double top = t.top + dy, ty = t.ty + dy, hh = ty - top;
      cairo_new_path(cr);
      cairo_move_to(cr, cx, top);
      // Down the right flank from the apex to the tier's right corner, then bough tips from right
      // to left, then up the left flank back to the apex.
      cairo_curve_to(cr, cx + t.half * 0.2, top + hh * 0.5, cx + t.half * 0.75, ty - hh * 0.12,
                     cx + t.half, ty);
      int n = int(t.dip.size());
      for (int i = 0; i < n; ++i) {  // bough tips from right to left
        double x0 = cx + t.half * (1 - 2.0 * i / n), x1 = cx + t.half * (1 - 2.0 * (i + 1) / n);
        auto rim = [&](double x) {
          double u = (x - cx) / t.half;
          // The rim dips by up to 0.04 h in the middle and not at the ends, so the tier's lower
          // edge is rounded, each bough sagging a further dip between its tips.
          return ty + h * 0.04 * (1 - u * u);
        };
        cairo_curve_to(cr, x0 - (x0 - x1) * 0.1, rim(x0) + t.dip[i], x1 + (x0 - x1) * 0.3,
                       rim(x1) + t.dip[i], x1, rim(x1));
      }
      cairo_curve_to(cr, cx - t.half * 0.75, ty - hh * 0.12, cx - t.half * 0.2, top + hh * 0.5, cx,
                     top);
      cairo_close_path(cr);
    };
    const double ow = std::max(0.9, w * 0.011);
    for (int t = 0; t < tiers; ++t) {
      const Tier& tier = ts[t];
      double f = double(t) / (tiers - 1);
      // The tier below is already painted: clipped to it, this tier's shape shifted down by 0.03 h
      // darkens a band just below where this tier will sit.
      if (t > 0) {
        cairo_save(cr);
        tierPath(ts[t - 1], 0);
        cairo_clip(cr);
        tierPath(tier, h * 0.03);
        Set(cr, Shaded(leaf, 0.8), 0.4);
        cairo_fill(cr);
        cairo_restore(cr);
      }
      tierPath(tier, 0);
      FillLinear(cr, cx - tier.half, 0, cx + tier.half, 0,
                 {{0, Sunlit(leaf, 0.22 + 0.08 * f)}, {0.5, leaf}, {1, Shaded(leaf, 0.4)}}, true);
      cairo_path_t* body = cairo_copy_path(cr);
      Outline(cr, Shaded(leaf, 0.7), ow, 0.85);
      // needles: short strokes fanning down the boughs
      cairo_save(cr);
      cairo_append_path(cr, body);
      cairo_clip(cr);
      int needles = int(tier.half * 0.7);
      for (int i = 0; i < needles; ++i) {
        double u = rng.Range(-0.95, 0.95);
        // Needles sit lower near the flanks, and their x shrinks with the tier's width at that
        // height, following the triangle from apex to base.
        double y = tier.ty - (tier.ty - tier.top) * rng.Range(0.0, 0.75) * (1 - std::abs(u) * 0.6);
        double x = cx + u * tier.half * (y - tier.top) / (tier.ty - tier.top);
        double len = std::max(2.5, h * 0.03);
        // Needles fan outward on both sides, more steeply toward the flanks; the left ones are lit
        // and the right ones shaded.
        double out = (u < 0 ? -1 : 1) * (0.35 + std::abs(u) * 0.5);
        cairo_move_to(cr, x - out * len * 0.3, y - len * 0.6);
        cairo_line_to(cr, x + out * len * 0.5, y + len * 0.2);
        Rgb tone = u < 0 ? Sunlit(leaf, 0.45) : Shaded(leaf, 0.45);
        Stroke(cr, tone, std::max(0.8, w * 0.01), u < 0 ? 0.55 : 0.4);
      }
      cairo_restore(cr);
      cairo_path_destroy(body);
    }
    Tuft(cr, cx, by, w * 0.4, h * 0.06, rng);
    // Conifers stop here and never reach the crown, branches or extras below.
    return;
  }
  double crownY = h * (style == TreeStyle::Weeping ? 0.4 : 0.38);
  double rx = w * 0.46, ry = h * (style == TreeStyle::Weeping ? 0.36 : 0.34);
  // The trunk ends 0.2 ry below the crown's centre, so the crown covers its top.
  Trunk(cr, cx, by, crownY + ry * 0.2, tw, bark);
  if (style == TreeStyle::Birch) {
    for (int i = 0; i < 7; ++i) {
      // Seven dark bark marks at random heights between the ground and the crown's lower half,
      // each starting from the trunk's left side.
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
    // hanging twigs, each a string of narrow leaves
    for (int i = 0; i < 22; ++i) {
      double x = cx + rng.Range(-rx * 0.9, rx * 0.9);
      double y0 = crownY + rng.Range(-ry * 0.2, ry * 0.4);
      double len = rng.Range(ry * 0.5, ry * 0.95);
      double x3 = x + rng.Range(-3, 3);
      auto at = [&](double t, double& px, double& py) {
        double u = 1 - t;
        // This is the cubic through the same four points as the twig's curve_to, so each leaf sits
        // on its twig.
        px = u * u * u * x + 3 * u * u * t * (x + 2) + 3 * u * t * t * (x - 2) + t * t * t * x3;
        py = y0 + len * (3 * u * u * t * 0.4 + 3 * u * t * t * 0.7 + t * t * t);
      };
      cairo_new_path(cr);
      cairo_move_to(cr, x, y0);
      cairo_curve_to(cr, x + 2, y0 + len * 0.4, x - 2, y0 + len * 0.7, x3, y0 + len);
      Outline(cr, Shaded(leaf, 0.35), std::max(0.8, w * 0.007), 0.7);
      // Leaves are spaced about max(2.5, 0.022 w) apart along the twig, at least four plus the
      // tip.
      int n = std::max(4, int(len / std::max(2.5, w * 0.022)));
      double leafLen = std::max(3.0, w * 0.04);
      for (int k = 0; k <= n; ++k) {
        double t = double(k) / n, px, py;
        at(t, px, py);
        // Odd leaves hang to one side and even ones to the other; tone runs from lit at the top of
        // the twig to shaded past halfway.
        double side = k % 2 ? 1 : -1;
        AlmondPath(cr, px + side * leafLen * 0.3, py + leafLen * 0.2, leafLen, leafLen * 0.36,
                   kPi / 2 - side * rng.Range(0.3, 0.7));
        Rgb tone = t < 0.5 ? Sunlit(leaf, 0.3 * (0.5 - t)) : Shaded(leaf, 0.35 * (t - 0.5));
        Set(cr, k % 2 ? tone : Sunlit(tone, 0.15), 0.95);
        cairo_fill(cr);
      }
    }
  }
  if (style == TreeStyle::Blossom || style == TreeStyle::Fruit) {
    int n = style == TreeStyle::Blossom ? 40 : 14;
    for (int i = 0; i < n; ++i) {
      // The square root spreads blossoms and fruit evenly over the area of an ellipse reaching
      // 0.85 of the crown.
      double a = rng.Uni() * 2 * kPi, d = std::sqrt(rng.Uni()) * 0.85;
      double x = cx + std::cos(a) * rx * d, y = crownY + std::sin(a) * ry * d;
      if (style == TreeStyle::Blossom) {
        double r = w * rng.Range(0.035, 0.05);
        Floret(cr, x, y, r, Hex(0xffb8d4).Mix(Hex(0xffffff), rng.Uni() * 0.5), Hex(0xf06a9a), rng);
      } else {
        double r = w * 0.04;
        Ellipse(cr, x, y, r, r);
        FillLit(cr, x, y, r, Hex(0xe0302a), true);
        Outline(cr, Hex(0x7a1010), 1);
        // A white glint up and left on each fruit.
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
  // The crown's centre is a little below the middle so the bush rests on the ground.
  Foliage(cr, cx, h * 0.55, w * 0.46, h * 0.4, leaf, rng, 12);
  // Without flowers the crown's clumps alone read as one smooth mass: a
  // coat of single leaves, lit to the top left, makes it a shrub.
  for (int i = 0; !bloom && i < int(w * h / 48); ++i) {
    double a = rng.Uni() * 2 * kPi, d = std::sqrt(rng.Uni()) * 0.86;
    double dx = std::cos(a) * d, dy = std::sin(a) * d;
    double x = cx + dx * w * 0.4, y = h * 0.55 + dy * h * 0.34;
    // The same lighting rule as the crown's clumps, with a little random variation per leaf.
    double lit = std::clamp(0.5 - 0.45 * dy - 0.3 * dx + rng.Range(-0.2, 0.2), 0.0, 1.0);
    Rgb tone =
        lit > 0.5 ? leaf.Mix({1, 0.85, 0.8}, (lit - 0.5) * 0.7) : Shaded(leaf, (0.5 - lit) * 0.7);
    double len = std::max(3.0, w * rng.Range(0.05, 0.075));
    AlmondPath(cr, x, y, len, len * 0.5, a + rng.Range(-0.6, 0.6));
    Set(cr, tone);
    cairo_fill_preserve(cr);
    Stroke(cr, Shaded(leaf, 0.6), 0.5, 0.35, Pen::Round);
  }
  // bloomCount is ignored when bloom is null.
  for (int i = 0; i < bloomCount && bloom; ++i) {
    double a = rng.Uni() * 2 * kPi, d = std::sqrt(rng.Uni()) * 0.8;
    double x = cx + std::cos(a) * w * 0.4 * d, y = h * 0.52 + std::sin(a) * h * 0.33 * d;
    double r = std::max(2.5, w * rng.Range(0.045, 0.065));
    Floret(cr, x, y, r, bloom->Mix({1, 1, 1}, rng.Uni() * 0.25), Hex(0xffd23a), rng);
  }
  Tuft(cr, cx, h - 2, w * 0.7, h * 0.1, rng);
}

namespace {
void FlowerHead(cairo_t* cr, double x, double y, double r, FlowerStyle style, const Rgb& petal,
                const Rgb& centre, Rng& rng) {
  switch (style) {
    case FlowerStyle::Daisy:
    case FlowerStyle::Star: {
      // Daisies get ten narrow petals, stars six wider ones.
      int n = style == FlowerStyle::Daisy ? 10 : 6;
      for (int i = 0; i < n; ++i) {
        double a = i * 2 * kPi / n + rng.Range(-0.1, 0.1);
        // Each petal is traced in a rotated frame; cairo keeps a path as traced, so after the
        // restore it stays rotated while fill and outline use the caller's plain transform.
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
      // A cup with a three-point top edge.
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
        // Three arcs, each shifted up and right, smaller, and turned one half-turn further,
        // suggest wrapped petals.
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
        // Three bells side by side 0.7 r apart, the outer two hanging 0.5 r lower.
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
  // The head's radius is bounded by both width and height: w 40, h 80 gives r 14.4 and a head
  // centre 16.4 px from the top.
  double r = std::min(w * 0.36, h * 0.26);
  double hy = r + 2;
  Stem(cr, cx, by, cx + rng.Range(-2, 2), hy, rng.Range(-3, 3), std::max(1.5, w * 0.06));
  // The two leaves point up and left and up and right from the lower part of the stem.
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
    // Seven heads on an arc from 1.1 pi to 1.9 pi, which is above the centre since y grows
    // downward, alternating between an inner and an outer ring.
    double a = kPi * (1.1 + 0.8 * i / (n - 1));
    double d = i % 2 ? 0.55 : 0.85;
    fs.push_back({cx + std::cos(a) * w * 0.36 * d, h * 0.5 + std::sin(a) * h * 0.32 * d,
                  std::min(w, h) * rng.Range(0.11, 0.14)});
  }
  fs.push_back({cx, h * 0.42, std::min(w, h) * 0.15});
  // Heads higher up are painted first, so the lower heads overlap them.
  std::sort(fs.begin(), fs.end(), [](const F& a, const F& b) { return a.y < b.y; });
  for (size_t i = 0; i < fs.size(); ++i) {
    Stem(cr, cx, by - h * 0.15, fs[i].x, fs[i].y, 0, 1.5);
    // Colours are taken in turn by painting order, head i using petals[i % size].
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
  // The second ring is turned half a petal step and painted last, so the lighter petals lie
  // between and over the darker ones.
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
    // Seeds are placed by the golden angle with radius growing as the square root of the index,
    // which spreads them evenly over the disc.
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
  // The prop hangs from the right hand; prop 1 is a lantern, 2 a shovel, 3 a flower, and any other
  // value adds none.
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
  // The hat's tip leans at random by up to 0.12 w; this is the only draw from rng in a gnome.
  double tipX = cx + rng.Range(-w * 0.12, w * 0.12);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - headR * 1.2, hatBase);
  // The hat rises to y 2 at its tip and its brim curves down over the top of the head.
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
    // Balloons are spaced evenly so none crosses the side edges: for w 100 and three balloons of
    // radius 21, centres fall at 23, 50 and 77; a single balloon sits in the middle.
    double x = r + 2 + (w - 2 * r - 4) * f;
    // Every other balloon hangs 0.12 h lower so neighbours overlap less.
    double y = r + 3 + (i % 2 ? h * 0.12 : 0) + rng.Range(0, h * 0.05);
    bs.push_back({x, y, r});
  }
  // All strings are drawn before any balloon, so the balloons cover their tops; each runs from the
  // balloon's neck to the knot above the weight.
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
    // Two cubics from the neck round the top and back give a balloon slightly taller than wide.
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
  // Styles 1 and 2 pick their own stone; any other style uses a third.
  Rgb stone = style == 1 ? Hex(0xd9cdb4) : style == 2 ? Hex(0xc9c6c0) : Hex(0xe3d3c0);
  Rgb water = Hex(0x58b8e8);
  double baseRy = h * 0.16, baseRx = w * 0.47, baseCy = h - baseRy - 6;
  // outer basin wall: the lower half-ellipse joined to the rim by straight sides
  double rimY = baseCy - h * 0.07;
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, baseCy);
  // The arc is traced in a frame scaled to the basin's radii, so from 0 to pi it sweeps the lower
  // half-ellipse; the lines then rise to the rim and close.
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
  // Five pale rings of random size suggest ripples on the pool.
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
    // With two bowls the lower one sits at 0.5 h and the upper at 0.3 h.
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
  // Three arcs of the jet, to the left, straight up to 4 px from the top, and to the right; the
  // middle one is thicker.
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
      // Flowers at angles 0.1 pi to 0.9 pi run along the front, lower half of the basin.
      double a = kPi * (0.1 + 0.8 * i / 9.0);
      double x = cx + std::cos(a) * baseRx * 0.98, y = baseCy + std::sin(a) * baseRy * 0.9;
      Ellipse(cr, x, y, 3.2, 3.2);
      Set(cr, i % 2 ? Hex(0xff7ab0) : Hex(0xffd84a));
      cairo_fill(cr);
    }
  }
}

namespace {

// A patch of bare ground: a blob with a soft, slightly crumbly rim, a touch
// lighter where feet wear it in the middle, mottled and strewn with grit.
// The rim keeps the patch's own colour, so tiles laid overlapping run into
// one path without seams. Details go on with the ATOP operator so they stay
// inside the rim and fade with it.
class Ground {
 public:
  Ground(double w, double h, Rng& rng, const Rgb& tone, double fx, double fy)
      : c_(int(std::ceil(w)), int(std::ceil(h))), w_(w), h_(h), tone_(tone), rng_(rng) {
    cairo_t* cr = c_.cr();
    BlobPath(cr, w / 2, h / 2, w * fx, h * fy, 16, 0.07, rng);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w * fx, h * fy);
    // The gradient is set in a frame scaled to the blob's radii, so its centre and rim follow the
    // blob's shape.
    FillRadial(cr, -0.2, -0.25, 0.05, 0, 0, 1.05,
               {{0, Sunlit(tone, 0.07)}, {0.7, tone}, {1, Shaded(tone, 0.08)}});
    cairo_restore(cr);
    // crumbs of the same ground just off the rim, laid on together so where
    // they overlap they stay too faint to count as solid: the tile is its
    // own collision mask
    Canvas crumbs(c_.w(), c_.h());
    // One crumb per 6 px of width plus height, scattered just inside to just outside the rim.
    for (int i = 0; i < int((w + h) / 6); ++i) {
      double a = rng.Uni() * 2 * kPi, d = rng.Range(0.97, 1.06);
      double x = w / 2 + std::cos(a) * w * fx * d, y = h / 2 + std::sin(a) * h * fy * d;
      Ellipse(crumbs.cr(), x, y, rng.Range(0.8, 1.8), rng.Range(0.6, 1.3), a);
      Set(crumbs.cr(), Shaded(tone, 0.08));
      cairo_fill(crumbs.cr());
    }
    c_.Blit(crumbs, 0, 0, 1, 1, 0.45);
    // A light blur of radius 1 softens the rim before any detail goes on.
    Blur(c_.surface(), 1, 1);
    // The ATOP operator stays set on this canvas, so the grit added later by Grit also lands only
    // where the patch already has coverage.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    // soft mottling
    for (int i = 0; i < int(w * h / 120) + 6; ++i) {
      double x = rng.Range(0, w), y = rng.Range(0, h), r = std::min(w, h) * rng.Range(0.08, 0.2);
      Rgb m = rng.Uni() < 0.5 ? Sunlit(tone, 0.25) : Shaded(tone, 0.2);
      cairo_new_path(cr);
      cairo_arc(cr, x, y, r, 0, 2 * kPi);
      FillRadial(cr, x, y, 0, x, y, r, {{0, m, 0.35}, {1, m, 0.0}});
    }
  }
  // Grains of grit, each lit on top with a speck of shade below.
  void Grit(int n, double rMin, double rMax) {
    cairo_t* cr = c_.cr();
    for (int i = 0; i < n; ++i) {
      // Grains fall within 0.9 of an ellipse slightly inside the patch, spread evenly over its
      // area.
      double a = rng_.Uni() * 2 * kPi, d = std::sqrt(rng_.Uni()) * 0.9;
      double x = w_ / 2 + std::cos(a) * w_ * 0.46 * d, y = h_ / 2 + std::sin(a) * h_ * 0.44 * d;
      double r = rng_.Range(rMin, rMax);
      Rgb g = tone_.Mix(rng_.Uni() < 0.5 ? Hex(0xf4ecdc) : Hex(0x5a4a3a), rng_.Range(0.2, 0.5));
      // The grain's shadow is drawn first, offset down and right.
      Ellipse(cr, x + r * 0.3, y + r * 0.4, r, r * 0.75);
      Set(cr, Shaded(tone_, 0.5), 0.35);
      cairo_fill(cr);
      Ellipse(cr, x, y, r, r * 0.75);
      FillLit(cr, x, y, r, g);
    }
  }
  void PaintOn(cairo_t* dst) const {
    cairo_save(dst);
    // Painted at the destination's origin; save and restore keep the destination's own source.
    cairo_set_source_surface(dst, c_.surface(), 0, 0);
    cairo_paint(dst);
    cairo_restore(dst);
  }

 private:
  Canvas c_;
  double w_, h_;
  Rgb tone_;
  Rng& rng_;
};

// A stone: a soft shadow where it meets the ground, a lit face (domed for
// a pebble, nearly flat for a paving slab), a bright bevel up on the left
// and a fine darker rim.
void Stone(cairo_t* cr, double x, double y, double rx, double ry, int points, const Rgb& c,
           Rng& rng, bool flat = false) {
  double jitter = flat ? 0.13 : 0.1;
  cairo_save(cr);
  // The shadow is traced under a shift down and right, then the shift is undone; the path keeps
  // its shifted place.
  cairo_translate(cr, rx * 0.1 + 0.4, ry * 0.2 + 0.6);
  BlobPath(cr, x, y, rx * 1.04, ry * 1.04, points, jitter, rng);
  cairo_restore(cr);
  Set(cr, Hex(0x1e1a12), flat ? 0.35 : 0.3);
  cairo_fill(cr);
  BlobPath(cr, x, y, rx, ry, points, jitter, rng);
  // The body path is kept to fill, clip and stroke the same outline again.
  cairo_path_t* body = cairo_copy_path(cr);
  if (flat)
    FillLinear(cr, x - rx, y - ry, x + rx, y + ry,
               {{0, c.Light(0.15)}, {0.5, c}, {1, Shaded(c, 0.18)}});
  else
    FillRadial(cr, x - rx * 0.35, y - ry * 0.45, std::min(rx, ry) * 0.1, x, y,
               std::max(rx, ry) * 1.15, {{0, c.Light(0.4)}, {0.55, c}, {1, Shaded(c, 0.3)}});
  cairo_save(cr);
  cairo_append_path(cr, body);
  cairo_clip(cr);
  if (flat)  // weathered speckles on the slab
    for (int i = 0; i < int(rx * ry / 6); ++i) {
      Ellipse(cr, x + rng.Range(-rx, rx), y + rng.Range(-ry, ry), rng.Range(0.4, 1.0),
              rng.Range(0.3, 0.7));
      Set(cr, rng.Uni() < 0.5 ? c.Light(0.3) : Shaded(c, 0.3), 0.45);
      cairo_fill(cr);
    }
  // the bevel: the rim seen again a little lower and to the right, lit
  cairo_translate(cr, rx * 0.06 + 0.3, ry * 0.1 + 0.4);
  cairo_append_path(cr, body);
  Stroke(cr, c.Light(0.55), std::max(0.8, std::min(rx, ry) * (flat ? 0.12 : 0.16)), 0.6);
  // The restore drops the clip and the shift before the dark rim is stroked in place.
  cairo_restore(cr);
  cairo_append_path(cr, body);
  Stroke(cr, Shaded(c, 0.55), std::max(0.6, std::min(rx, ry) * 0.07), 0.65);
  cairo_path_destroy(body);
}

}  // namespace

void PaintStone(cairo_t* cr, double x, double y, double rx, double ry, const Rgb& c, Rng& rng) {
  Stone(cr, x, y, rx, ry, 9, c, rng);
}

void PaintBed(cairo_t* cr, double w, double h, Rng& rng, double t0, double t1, double t2) {
  auto top = [&](double x) {
    // The soil's top runs in straight lines from t0 at the left edge to t1 at the middle and t2 at
    // the right; for w 60, x 15 lies halfway between t0 and t1.
    return x < w / 2 ? t0 + (t1 - t0) * (x / (w / 2)) : t1 + (t2 - t1) * ((x - w / 2) / (w / 2));
  };
  // a bank of dark soil whose top follows the flowers' feet
  const Rgb soil = Hex(0x6a4426);
  cairo_new_path(cr);
  cairo_move_to(cr, 2, h - 2);
  // Steps of 2 px with a small sine ripple make the soil's top uneven.
  for (double x = 2; x <= w - 2; x += 2) cairo_line_to(cr, x, top(x) - 1.5 * std::sin(x * 0.35));
  cairo_line_to(cr, w - 2, h - 2);
  cairo_close_path(cr);
  FillLinear(cr, 0, std::min({t0, t1, t2}), 0, h,
             {{0, Sunlit(soil, 0.15)}, {1, Shaded(soil, 0.35)}}, true);
  Stroke(cr, Shaded(soil, 0.5), 1, 0.5);
  // Soil specks grow with the area and stay at least 2 px below the top.
  for (int i = 0; i < int(w * h / 30); ++i) {
    double x = rng.Range(3, w - 3), y = rng.Range(top(x) + 2, h - 3);
    Ellipse(cr, x, y, rng.Range(0.5, 1.2), rng.Range(0.4, 0.9));
    Set(cr, rng.Uni() < 0.5 ? Sunlit(soil, 0.4) : Shaded(soil, 0.4), 0.6);
    cairo_fill(cr);
  }
  // grass along the top of the bank
  for (int i = 0; i < int(w / 2); ++i) {
    double x = rng.Range(3, w - 3), by = top(x) + 3, hh = rng.Range(3, 7);
    double lean = rng.Range(-2.5, 2.5);
    Blade(cr, x, by, hh, lean, 1.1, Hex(0x4f9a2c).Mix(Hex(0x9ad85a), rng.Uni()));
  }
  // a dry-stone edging, course on course, as far up as the soil reaches
  for (int row = 0;; ++row) {
    // Courses rise 9 px apart from the bottom; odd courses start 6 px further right so joints do
    // not line up.
    double y = h - 6.5 - row * 9;
    bool any = false;
    double x = 5 + (row % 2) * 6 + rng.Range(-1, 1);
    while (x < w - 4) {
      double rx = rng.Range(4.5, 8);
      // A stone is laid only where its top lies more than 5 px below the soil's top.
      if (y - 4 > top(x) + 5) {
        Rgb c = Hex(0xa89e8e).Mix(Hex(0xcdc5b5), rng.Uni()).Mix(Hex(0x8a7a66), rng.Uni() * 0.35);
        Stone(cr, x, y + rng.Range(-0.8, 0.8), rx, rng.Range(3.9, 4.8), 7, c, rng, true);
        any = true;
      }
      // Each next stone starts 0.3 px short of the previous one's far edge so they touch.
      x += rx * 2 - 0.3;
    }
    // The first course with no stone ends the edging.
    if (!any) break;
  }
}

void PaintPebbles(cairo_t* cr, double w, double h, Rng& rng, int count, const Rgb& tone) {
  // a soft bed of grit under the pebbles keeps the tile solid
  std::unique_ptr<Ground> bed;
  // More than four pebbles makes gravel: small stones on a bed of grit; four or fewer are large
  // loose pebbles with no bed.
  if (count > 4) {
    bed = std::make_unique<Ground>(w, h, rng, tone.Mix(Hex(0xb09a7a), 0.5), 0.47, 0.45);
    bed->Grit(int(w * h / 60), 0.5, 1.1);
    bed->PaintOn(cr);
  }
  for (int i = 0; i < count; ++i) {
    double r = std::min(w, h) * (count > 4 ? rng.Range(0.08, 0.15) : rng.Range(0.22, 0.32));
    double a = rng.Uni() * 2 * kPi, d = std::sqrt(rng.Uni());
    // The placing ellipse is shrunk by the pebble's radius plus 1, so every pebble stays inside
    // the tile.
    double x = w / 2 + std::cos(a) * (w / 2 - r - 1) * d;
    double y = h / 2 + std::sin(a) * (h / 2 - r - 1) * d;
    // A negative mix moves the colour away from white, so pebbles range from a little darker than
    // tone to a good deal lighter.
    Rgb c = tone.Mix(Hex(0xffffff), rng.Range(-0.15, 0.35));
    // About three pebbles in ten are muddied toward brown.
    if (rng.Uni() < 0.3) c = c.Mix(Hex(0x9a8470), 0.4);
    Stone(cr, x, y, r, r * rng.Range(0.65, 0.85), 9, c, rng);
  }
}

void PaintEarth(cairo_t* cr, double w, double h, Rng& rng, const Rgb& tone) {
  Ground g(w, h, rng, tone, 0.47, 0.45);
  g.Grit(int(w * h / 45), 0.5, 1.4);
  g.PaintOn(cr);
}

void PaintFlagstones(cairo_t* cr, double w, double h, Rng& rng) {
  Ground g(w, h, rng, Hex(0x8a7a62), 0.48, 0.46);
  g.Grit(int(w * h / 80), 0.4, 0.9);
  g.PaintOn(cr);
  int cols = 3, rows = 2;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      double cw = w / cols, ch = h / rows;
      double x = (i + 0.5) * cw + rng.Range(-2, 2), y = (j + 0.5) * ch + rng.Range(-2, 2);
      double dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
      // A slab whose jittered centre lies outside the patch's ellipse, by normalised distance
      // squared over 1.05, is skipped.
      if (dx * dx + dy * dy > 1.05) continue;
      Rgb c = Hex(0xb8b2a6).Mix(Hex(0xd8cfbf), rng.Uni());
      Stone(cr, x, y, cw * 0.45, ch * 0.42, 7, c, rng, true);
    }
}

void PaintWheelbarrow(cairo_t* cr, double w, double h, Rng& rng, const Rgb& load, bool grass) {
  Rgb body = Hex(0x3f8fd0), wood = Hex(0x9a6a3a);
  double wheelR = h * 0.17;
  // The wheel sits at the front, left of the picture; both handles run from its hub to the right
  // edge at slightly different heights.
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
  // The load is painted before the tray so the tray's front covers its lower half.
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
