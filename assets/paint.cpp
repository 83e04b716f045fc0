/*
 * Implements the toolkit's drawing helpers on cairo. Every gradient fill goes through FillWith,
 * which adds the stops, makes the pattern the source, fills the current path (kept when `preserve`
 * is set) and releases the pattern, so a caller builds a path, fills it and may then stroke that
 * same path. The path builders only append sub-paths and paint nothing. Ellipse and AlmondPath
 * wrap their transforms in save and restore, so the caller's matrix and line widths are unchanged
 * afterwards.
 */
#include "paint.h"

#include <algorithm>
#include <vector>

namespace forge {

void Set(cairo_t* cr, const Rgb& c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

namespace {
// Takes over the caller's reference to p and drops it after the fill; cairo keeps its own
// reference for as long as the pattern stays the source.
void FillWith(cairo_t* cr, cairo_pattern_t* p, Tones tones, bool preserve) {
  for (const Tone& t : tones) cairo_pattern_add_color_stop_rgba(p, t.at, t.c.r, t.c.g, t.c.b, t.a);
  cairo_set_source(cr, p);
  if (preserve)
    cairo_fill_preserve(cr);
  else
    cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Only Sharp mitres corners and only Round rounds the ends, so Flat gets round joins with square
// ends.
void UsePen(cairo_t* cr, const Rgb& c, double width, double alpha, Pen pen) {
  Set(cr, c, alpha);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, pen == Pen::Sharp ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, pen == Pen::Round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
}
}  // namespace

void FillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Tones tones,
                bool preserve) {
  FillWith(cr, cairo_pattern_create_linear(x0, y0, x1, y1), tones, preserve);
}

void FillRadial(cairo_t* cr, double x0, double y0, double r0, double x1, double y1, double r1,
                Tones tones, bool preserve) {
  FillWith(cr, cairo_pattern_create_radial(x0, y0, r0, x1, y1, r1), tones, preserve);
}

void Shade(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgb& c, double light,
           double dark) {
  FillLinear(cr, x0, y0, x1, y1, {{0, c.Light(light)}, {1, c.Dark(dark)}}, true);
}

void FillLit(cairo_t* cr, double cx, double cy, double r, const Rgb& c, bool preserve) {
  // The focal circle sits up and to the left of the centre, and the outer circle reaches 1.15 r.
  // For r = 20 the highlight starts at (cx - 7, cy - 8) with radius 1, and the darkest stop lands
  // 23 px out, just beyond a round shape's rim.
  FillRadial(cr, cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r * 1.15,
             {{0, c.Light(0.45)}, {0.5, c}, {1, c.Dark(0.3)}}, preserve);
}

void Stroke(cairo_t* cr, const Rgb& c, double width, double alpha, Pen pen) {
  UsePen(cr, c, width, alpha, pen);
  cairo_stroke(cr);
}

void StrokeCased(cairo_t* cr, const Rgb& rim, double rimWidth, const Rgb& core, double width) {
  UsePen(cr, rim, rimWidth, 1.0, Pen::Round);
  cairo_stroke_preserve(cr);
  Stroke(cr, core, width);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Clamping keeps the four corner arcs from overlapping: r = 10 on a box 11 high becomes 5.5, so
  // the short sides turn into full half-circles.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

void BlobPath(cairo_t* cr, double cx, double cy, double rx, double ry, int n, double jitter,
              Rng& rng) {
  std::vector<double> rr(n);
  for (auto& v : rr) v = 1 + rng.Range(-jitter, jitter);
  auto pt = [&](int i, double& x, double& y) {
    double a = 2 * kPi * i / n;
    x = cx + std::cos(a) * rx * rr[i % n];
    y = cy + std::sin(a) * ry * rr[i % n];
  };
  cairo_new_sub_path(cr);
  double x0, y0, x1, y1;
  pt(0, x0, y0);
  pt(1, x1, y1);
  // The outline starts midway between points 0 and 1. Each curve uses point i as both control
  // points and ends midway to the next point, so the points become rounded bulges. With n = 9 the
  // ninth curve ends back at the start, and rr[i % n] reuses the first two radii for it.
  cairo_move_to(cr, (x0 + x1) / 2, (y0 + y1) / 2);
  for (int i = 1; i <= n; ++i) {
    double xa, ya, xb, yb;
    pt(i, xa, ya);
    pt(i + 1, xb, yb);
    cairo_curve_to(cr, xa, ya, xa, ya, (xa + xb) / 2, (ya + yb) / 2);
  }
  cairo_close_path(cr);
}

void ScallopPath(cairo_t* cr, double cx, double cy, double r, int bumps, double phase,
                 double bulge) {
  // each bump rises from a notch on the circle to a blunt tip and back
  const double step = 2 * kPi / bumps, tip = r * (1 + bulge);
  auto at = [&](double a, double rr, double& x, double& y) {
    x = cx + std::cos(a) * rr;
    y = cy + std::sin(a) * rr;
  };
  double x, y, x1, y1, x2, y2;
  at(phase, r, x, y);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x, y);
  for (int i = 0; i < bumps; ++i) {
    double a0 = phase + step * i, am = a0 + step / 2, a1 = a0 + step;
    at(a0 + step * 0.1, tip, x1, y1);
    at(am - step * 0.22, tip * 1.01, x2, y2);
    at(am, tip, x, y);
    cairo_curve_to(cr, x1, y1, x2, y2, x, y);
    at(am + step * 0.22, tip * 1.01, x1, y1);
    at(a1 - step * 0.1, tip, x2, y2);
    at(a1, r, x, y);
    cairo_curve_to(cr, x1, y1, x2, y2, x, y);
  }
  cairo_close_path(cr);
}

void AlmondPath(cairo_t* cr, double cx, double cy, double len, double width, double angle) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  double h = len / 2, w = width / 2;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, -h, 0);
  cairo_curve_to(cr, -h * 0.4, -w * 1.3, h * 0.4, -w * 1.3, h, 0);
  cairo_curve_to(cr, h * 0.4, w * 1.3, -h * 0.4, w * 1.3, -h, 0);
  cairo_close_path(cr);
  cairo_restore(cr);
}

Rgb Sunlit(const Rgb& c, double t) { return c.Mix(Hex(0xffe27a), t); }
Rgb Shaded(const Rgb& c, double t) { return c.Mix(Hex(0x0c2a2e), t); }

}  // namespace forge
