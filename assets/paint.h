// The painters' toolkit: colour sources, gradient fills, lit shading,
// strokes and the paths every painter draws.
#pragma once

#include <initializer_list>

#include "forge.h"

namespace forge {

// --- colour ---------------------------------------------------------------
void Set(cairo_t* cr, const Rgb& c, double a = 1.0);

// One colour stop of a gradient.
struct Tone {
  double at;
  Rgb c;
  double a = 1.0;
};
using Tones = std::initializer_list<Tone>;

// --- fills ------------------------------------------------------------------
// Each fills the current path; `preserve` keeps it for an outline.
void FillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Tones tones,
                bool preserve = false);
void FillRadial(cairo_t* cr, double x0, double y0, double r0, double x1, double y1, double r1,
                Tones tones, bool preserve = false);
// Lit from (x0, y0), shaded towards (x1, y1); keeps the path.
void Shade(cairo_t* cr, double x0, double y0, double x1, double y1, const Rgb& c,
           double light = 0.2, double dark = 0.2);
// A top-left lit radial shading of the colour, as on a round thing.
void FillLit(cairo_t* cr, double cx, double cy, double r, const Rgb& c, bool preserve = false);

// --- strokes ----------------------------------------------------------------
// Corners and ends of a stroke.
enum class Pen {
  Round,  // round corners and ends: the outlines of objects and widgets
  Flat,   // round corners, ends cut square: the scenery's drawn lines
  Sharp,  // mitred corners, ends cut square: cairo's defaults
};
// Strokes the current path, which it clears.
void Stroke(cairo_t* cr, const Rgb& c, double width, double alpha = 1.0, Pen pen = Pen::Round);
// A line over a wider, darker rim along the current path (round pen).
void StrokeCased(cairo_t* cr, const Rgb& rim, double rimWidth, const Rgb& core, double width);

// --- paths ------------------------------------------------------------------
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Ellipse around (cx, cy), its x radius turned by `angle`.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0);
// Irregular closed blob around (cx, cy).
void BlobPath(cairo_t* cr, double cx, double cy, double rx, double ry, int n, double jitter,
              Rng& rng);
// A circle whose rim is a run of `bumps` small arcs bulging out by `bulge`
// of r, as the edge of a clump of leaves. Paths of several clumps filled
// together make their union.
void ScallopPath(cairo_t* cr, double cx, double cy, double r, int bumps, double phase,
                 double bulge);
// A pointed almond (a single leaf) of length len from its middle at
// (cx, cy), turned by `angle`.
void AlmondPath(cairo_t* cr, double cx, double cy, double len, double width, double angle);

// --- light ------------------------------------------------------------------
// The painted look lights things warmly and shades them cool: highlights
// lean to sunny yellow, shadows to deep blue-green, never to plain white or
// black, so colours stay rich (a red bush stays leafy, not pink).
Rgb Sunlit(const Rgb& c, double t);
Rgb Shaded(const Rgb& c, double t);

}  // namespace forge
