// Painters of the garden's objects: plants, flowers, figures, fountains,
// path tiles and the palette's wheelbarrows. Each paints into a w x h box
// with the object standing on the bottom of the box.
#pragma once

#include "forge.h"

namespace forge {

enum class TreeStyle { Round, Conifer, Birch, Blossom, Fruit, Weeping };
void PaintTree(cairo_t* cr, double w, double h, Rng& rng, TreeStyle style, const Rgb& leaf);
void PaintBush(cairo_t* cr, double w, double h, Rng& rng, const Rgb& leaf, const Rgb* bloom,
               int bloomCount);
enum class FlowerStyle { Daisy, Tulip, Rose, Bell, Star, Poppy };
void PaintFlower(cairo_t* cr, double w, double h, Rng& rng, FlowerStyle style, const Rgb& petal,
                 const Rgb& centre);
void PaintBouquet(cairo_t* cr, double w, double h, Rng& rng, const std::vector<Rgb>& petals,
                  FlowerStyle style);
void PaintSunflower(cairo_t* cr, double w, double h, Rng& rng);
void PaintGnome(cairo_t* cr, double w, double h, Rng& rng, const Rgb& hat, const Rgb& shirt,
                int prop);
void PaintBalloons(cairo_t* cr, double w, double h, Rng& rng, const std::vector<Rgb>& colours);
void PaintFountain(cairo_t* cr, double w, double h, Rng& rng, int style);
void PaintPebbles(cairo_t* cr, double w, double h, Rng& rng, int count, const Rgb& tone);
void PaintEarth(cairo_t* cr, double w, double h, Rng& rng, const Rgb& tone);
void PaintFlagstones(cairo_t* cr, double w, double h, Rng& rng);
// One round pebble centred on (x, y).
void PaintStone(cairo_t* cr, double x, double y, double rx, double ry, const Rgb& c, Rng& rng);
// A planted bank of soil edged with stones, filling the box; its top runs
// through t0, t1 and t2 (from the box's top) at the left, middle and right.
void PaintBed(cairo_t* cr, double w, double h, Rng& rng, double t0, double t1, double t2);
void PaintWheelbarrow(cairo_t* cr, double w, double h, Rng& rng, const Rgb& load, bool grass);

}  // namespace forge
