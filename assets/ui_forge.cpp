// Buttons, frames, text pictures, title-screen widgets, options, credits,
// the intro logo and the cursors.
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "forge.h"
#include "paint.h"

namespace forge {

namespace {

const Rgb kInk = Hex(0x2a3a1a);
const Rgb kLeaf = Hex(0x4aa23a);
const Rgb kSun = Hex(0xffc83a);

// Glossy rounded button body filling (x, y, w, h).
void Pill(cairo_t* cr, double x, double y, double w, double h, const Rgb& base, bool hover) {
  Rgb c = hover ? base.Light(0.25) : base;
  double r = std::min(h / 2, 16.0);
  if (hover) {  // warm halo
    RoundRect(cr, x - 1, y - 1, w + 2, h + 2, r + 1);
    Set(cr, Hex(0xfff0a0), 0.9);
    cairo_fill(cr);
  }
  RoundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, r);
  FillLinear(cr, 0, y, 0, y + h, {{0, c.Light(0.35)}, {0.5, c}, {1, c.Dark(0.3)}}, true);
  Stroke(cr, hover ? Hex(0xfff6c0) : c.Dark(0.55), 2.5);
  RoundRect(cr, x + 6, y + 4, w - 12, h * 0.38, r * 0.7);
  Set(cr, {1, 1, 1}, 0.3);
  cairo_fill(cr);
}

void Label(cairo_t* cr, const std::string& s, double cx, double cy, double px, bool hover) {
  UseFont(cr, px);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  double base = cy + (fe.ascent - fe.descent) / 2 - px * 0.05;
  FancyText(cr, s, cx, base, px, hover ? Hex(0xfffbe0) : Hex(0xffffff), kInk, 3, false);
}

// Two cells side by side: at rest, under the mouse.
void TextStrip(const std::string& path, int w, int h, const std::string& text, const Rgb& col,
               double px) {
  Canvas c(2 * w, h);
  for (int f = 0; f < 2; ++f) {
    Pill(c.cr(), f * w + 2, 2, w - 4, h - 4, col, f == 1);
    if (!text.empty()) Label(c.cr(), text, f * w + w / 2.0, h / 2.0, px, f == 1);
  }
  SavePng(c, path);
}

void Arrow(cairo_t* cr, double cx, double cy, double s, double angle, const Rgb& col) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, angle);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, -s);
  cairo_line_to(cr, s * 0.85, 0);
  cairo_line_to(cr, s * 0.35, 0);
  cairo_line_to(cr, s * 0.35, s * 0.9);
  cairo_line_to(cr, -s * 0.35, s * 0.9);
  cairo_line_to(cr, -s * 0.35, 0);
  cairo_line_to(cr, -s * 0.85, 0);
  cairo_close_path(cr);
  cairo_restore(cr);
  Set(cr, col);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk, 2.5);
}

// Up/down: tall leaf-shaped buttons with an arrow.
void ArrowStrip(const std::string& path, int w, int h, bool up) {
  Canvas c(2 * w, h);
  for (int f = 0; f < 2; ++f) {
    Pill(c.cr(), f * w + 4, 4, w - 8, h - 8, Hex(0x3a9ad8), f == 1);
    Arrow(c.cr(), f * w + w / 2.0, h / 2.0 + (up ? 4 : -4), w * 0.32, up ? 0 : kPi,
          f ? Hex(0xfff6c0) : Hex(0xffffff));
  }
  SavePng(c, path);
}

// Five round petals about a sunny centre.
void Floret(cairo_t* cr, double cx, double cy, double ring, double petalR, double centreR,
            const Rgb& petal) {
  for (int i = 0; i < 5; ++i) {
    double a = i * 2 * kPi / 5;
    cairo_arc(cr, cx + std::cos(a) * ring, cy + std::sin(a) * ring, petalR, 0, 2 * kPi);
    Set(cr, petal);
    cairo_fill(cr);
  }
  cairo_arc(cr, cx, cy, centreR, 0, 2 * kPi);
  Set(cr, kSun);
  cairo_fill(cr);
}

void Star(cairo_t* cr, double cx, double cy, double r, const Rgb& col) {
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    double a = -kPi / 2 + i * kPi / 5, rr = i % 2 ? r * 0.45 : r;
    cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
  }
  cairo_close_path(cr);
  FillLit(cr, cx, cy, r, col, true);
  Stroke(cr, col.Dark(0.55), std::max(1.0, r * 0.1));
}

// Shovel drawn with its blade tip at (tx, ty) pointing up-left, length len.
void Shovel(cairo_t* cr, double tx, double ty, double len) {
  cairo_save(cr);
  cairo_translate(cr, tx, ty);
  cairo_rotate(cr, -kPi / 4);
  // blade: tip at the origin, handle along +y
  double bw = len * 0.22, bl = len * 0.36;
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, bw * 0.6, bl * 0.1, bw * 0.55, bl * 0.7, bw * 0.5, bl);
  cairo_line_to(cr, -bw * 0.5, bl);
  cairo_curve_to(cr, -bw * 0.55, bl * 0.7, -bw * 0.6, bl * 0.1, 0, 0);
  cairo_close_path(cr);
  FillLinear(cr, -bw / 2, 0, bw / 2, 0,
             {{0, Hex(0xe8eef4)}, {0.5, Hex(0xa8b4c0)}, {1, Hex(0x6a7480)}}, true);
  Stroke(cr, Hex(0x2a3038), 1.6);
  // shaft and grip
  cairo_rectangle(cr, -len * 0.035, bl, len * 0.07, len * 0.5);
  Set(cr, Hex(0xb07a3a));
  cairo_fill_preserve(cr);
  Stroke(cr, Hex(0x4a2a10), 1.2);
  cairo_rectangle(cr, -len * 0.1, bl + len * 0.5, len * 0.2, len * 0.08);
  Set(cr, Hex(0xd83a2a));
  cairo_fill_preserve(cr);
  Stroke(cr, Hex(0x5a1a10), 1.2);
  cairo_restore(cr);
}

void WriteButtons() {
  TextStrip("gfx/buttons/yes.png", 91, 64, "Yes", Hex(0x3aa83a), 28);
  TextStrip("gfx/buttons/no.png", 79, 64, "No", Hex(0xd8483a), 28);
  TextStrip("gfx/buttons/cancelDuze.png", 137, 64, "Cancel", Hex(0xe89a2a), 28);
  TextStrip("gfx/buttons/ok.png", 68, 64, "OK", Hex(0x3aa83a), 28);
  TextStrip("gfx/buttons/next.png", 140, 48, "Next >", Hex(0x3a9ad8), 24);
  TextStrip("gfx/buttons/prev.png", 134, 48, "< Prev", Hex(0x3a9ad8), 24);
  TextStrip("gfx/buttons/load.png", 65, 47, "Load", Hex(0x3aa83a), 20);
  TextStrip("gfx/buttons/cancelMale.png", 100, 47, "Cancel", Hex(0xe89a2a), 20);
  TextStrip("gfx/buttons/view.png", 68, 47, "View", Hex(0x9a6ad8), 20);
  TextStrip("gfx/buttons/cleanScreen.png", 192, 45, "Clear garden", Hex(0xe89a2a), 22);
  TextStrip("gfx/buttons/backToMenu.png", 197, 45, "Main menu", Hex(0x3a9ad8), 22);
  ArrowStrip("gfx/buttons/up.png", 76, 108, true);
  ArrowStrip("gfx/buttons/down.png", 76, 106, false);
}

// Gallery sort tab: 180x40 cells, the rectangle the mouse hits. The game
// writes the 14 px caption centred 5 px above the cell's middle, so the pill
// is sized to the caption and drawn round it there, over a soft shadow.
void WriteTab() {
  const int w = 180, h = 40, px = 22, top = 3, ph = 25;
  Canvas c(2 * w, h);
  {
    Canvas shadow(2 * w, h);
    for (int f = 0; f < 2; ++f)
      RoundRect(shadow.cr(), f * w + px + 2, top + 4, w - 2 * px - 4, ph, 12);
    Set(shadow.cr(), {0, 0, 0}, 0.3);
    cairo_fill(shadow.cr());
    Blur(shadow.surface(), 2, 2);
    c.Blit(shadow, 0, 0);
  }
  // Lit (under the mouse, or the current list) in the title buttons' warm
  // orange, which keeps the white caption readable.
  for (int f = 0; f < 2; ++f) {
    if (f == 1) {
      RoundRect(c.cr(), w + px - 2, top - 2, w - 2 * px + 4, ph + 4, ph / 2.0 + 2);
      Set(c.cr(), Hex(0xfff0a0), 0.9);
      cairo_fill(c.cr());
    }
    Pill(c.cr(), f * w + px, top, w - 2 * px, ph, f ? Hex(0xe8901a) : Hex(0x3f9a32), false);
  }
  SavePng(c, "gfx/buttons/textButton.png");
}

// Vote: 28x28 star cells, the digit is drawn above it by the game. At rest
// an empty star, so five of them don't read as a rating already given; lit
// (under the mouse, and the chosen one after the vote) a full gold star.
void StarPath(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    double a = -kPi / 2 + i * kPi / 5, rr = i % 2 ? r * 0.45 : r;
    cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
  }
  cairo_close_path(cr);
}
void WriteVote() {
  Canvas c(56, 28);
  cairo_t* cr = c.cr();
  // a soft dark slot keeps the empty star readable on a busy garden
  cairo_arc(cr, 14, 15, 13.5, 0, 2 * kPi);
  FillRadial(cr, 14, 15, 6, 14, 15, 13.5, {{0, {0, 0, 0}, 0.32}, {1, {0, 0, 0}, 0.0}});
  StarPath(cr, 14, 15, 11.5);
  Set(cr, {1, 1, 1}, 0.3);
  cairo_fill_preserve(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  Stroke(cr, Hex(0x4a3a1a), 3.6);
  StarPath(cr, 14, 15, 11.5);
  Stroke(cr, Hex(0xfff4d0), 1.6);
  cairo_arc(cr, 42, 15, 13.5, 0, 2 * kPi);
  FillRadial(cr, 42, 15, 4, 42, 15, 13.5, {{0, Hex(0xfff6b0), 0.9}, {1, Hex(0xfff6b0), 0.0}});
  Star(cr, 42, 15, 12.5, Hex(0xffc818));
  SavePng(c, "gfx/buttons/vote.png");
}

// Shovel button: two 64x60 cells, centred on (700, 735).
void WriteShovelButton() {
  Canvas c(128, 60);
  for (int f = 0; f < 2; ++f) {
    cairo_t* cr = c.cr();
    cairo_arc(cr, f * 64 + 32, 30, 27, 0, 2 * kPi);
    FillRadial(cr, f * 64 + 26, 22, 2, f * 64 + 32, 30, 28,
               {{0, f ? Hex(0xfff6c0) : Hex(0xf4ead0)}, {1, f ? Hex(0xf0b030) : Hex(0xb89a6a)}},
               true);
    Stroke(cr, Hex(0x5a3a1a), 2.5);
    Shovel(cr, f * 64 + 18, 14, 46);
  }
  SavePng(c, "gfx/buttons/szufla.png");
}

// Saves browser actions, 100x100 each (enlarged on hover by the game).
void WriteActionButtons() {
  {
    Canvas c(100, 100);
    cairo_t* cr = c.cr();
    cairo_arc(cr, 50, 44, 38, 0, 2 * kPi);
    FillLit(cr, 50, 44, 38, Hex(0x3a9ad8), true);
    Stroke(cr, Hex(0x1a4a7a), 2.5);
    // meridians of a little globe
    cairo_save(cr);
    cairo_translate(cr, 50, 44);
    cairo_scale(cr, 0.45, 1);
    cairo_arc(cr, 0, 0, 38, 0, 2 * kPi);
    cairo_restore(cr);
    Stroke(cr, {1, 1, 1}, 1.5, 0.6);
    cairo_move_to(cr, 12, 44);
    cairo_line_to(cr, 88, 44);
    Stroke(cr, {1, 1, 1}, 1.5, 0.6);
    Arrow(cr, 70, 30, 18, kPi / 4, Hex(0xffd040));
    Label(cr, "Send", 50, 88, 20, false);
    SavePng(c, "gfx/buttons/send-to.png");
  }
  {
    Canvas c(100, 100);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 26, 24);
    cairo_line_to(cr, 74, 24);
    cairo_line_to(cr, 68, 76);
    cairo_line_to(cr, 32, 76);
    cairo_close_path(cr);
    FillLinear(cr, 26, 0, 74, 0, {{0, Hex(0x9ad06a)}, {1, Hex(0x3a7a2a)}}, true);
    Stroke(cr, Hex(0x1a3a10), 2.5);
    for (double x : {40.0, 50.0, 60.0}) {
      cairo_move_to(cr, x, 32);
      cairo_line_to(cr, x, 68);
      Stroke(cr, Hex(0x1a3a10), 2, 0.6);
    }
    RoundRect(cr, 20, 14, 60, 10, 3);
    Set(cr, Hex(0x6aa84a));
    cairo_fill_preserve(cr);
    Stroke(cr, Hex(0x1a3a10), 2);
    RoundRect(cr, 42, 8, 16, 8, 3);
    Stroke(cr, Hex(0x1a3a10), 2);
    Label(cr, "Delete", 50, 88, 20, false);
    SavePng(c, "gfx/buttons/delete.png");
  }
  // online badges: 50x50 on saved gardens, 36x36 on own gallery entries
  for (auto [name, s] : {std::pair<const char*, int>{"gwiazdka2", 50}, {"gwiazdka1", 36}}) {
    Canvas c(s, s);
    cairo_arc(c.cr(), s / 2.0, s / 2.0, s / 2.0 - 1, 0, 2 * kPi);
    Set(c.cr(), {1, 1, 1}, 0.85);
    cairo_fill(c.cr());
    Star(c.cr(), s / 2.0, s / 2.0 + 1, s * 0.42, Hex(0xffc020));
    SavePng(c, std::string("gfx/buttons/") + name + ".png");
  }
}

// --- frames -------------------------------------------------------------------
// Frames are painted whole and cut into their pieces, so the pieces meet
// without seams.
struct Piece {
  const char* name;
  int x, y, w, h;
};
void CutFrame(const Canvas& frame, const std::string& prefix, std::initializer_list<Piece> pieces) {
  for (const auto& pc : pieces) {
    Canvas c(pc.w, pc.h);
    c.Blit(frame, -pc.x, -pc.y);
    SavePng(c, prefix + pc.name + ".png");
  }
}

// The dialog frame is cut from one painted panel. Corners 64x64, top edge
// tiles 16x64, right 64x16, bottom 32x64, left 64x32, centre 8x8; the centre
// is stretched over the inside, so the inside is one flat colour. The panel
// is opaque: the top tiles reach 32 pixels into the stretched centre, and two
// translucent layers there would show as a darker band.
const Rgb kPanel = Hex(0x4a3826);
void WriteDialogFrame() {
  const int W = 256, H = 256;
  Canvas p(W, H);
  cairo_t* cr = p.cr();
  RoundRect(cr, 3, 3, W - 6, H - 6, 30);
  Set(cr, kPanel);
  cairo_fill(cr);
  RoundRect(cr, 7, 7, W - 14, H - 14, 26);
  Stroke(cr, Hex(0x8a5a2a), 9);
  RoundRect(cr, 7, 7, W - 14, H - 14, 26);
  Stroke(cr, Hex(0xc8904a), 4);
  RoundRect(cr, 14.5, 14.5, W - 29, H - 29, 20);
  Stroke(cr, Hex(0xf0dcb0), 1.5, 0.7);
  // little leaves on the corners, fanned outwards and kept whole inside the
  // corner pieces
  Rng rng("dialog-leaves");
  for (auto [sx, sy] : {std::pair<int, int>{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
    double x = sx < 0 ? 15 : W - 15.0, y = sy < 0 ? 15 : H - 15.0;
    double out = std::atan2(sy, sx);
    for (double turn : {-0.75, 0.0, 0.75}) {
      double a = out + turn + rng.Range(-0.12, 0.12);
      Ellipse(cr, x + std::cos(a) * 5, y + std::sin(a) * 5, 8, 4, a);
      FillLit(cr, x, y, 8, Hex(0x6ac040), true);
      Stroke(cr, Hex(0x2a5a1a), 1);
    }
    cairo_arc(cr, x, y, 3.5, 0, 2 * kPi);
    Set(cr, Hex(0xff6a8a));
    cairo_fill(cr);
  }
  CutFrame(p, "gfx/frames/dialog-",
           {{"lg", 0, 0, 64, 64},
            {"gora", 64, 0, 16, 64},
            {"pg", W - 64, 0, 64, 64},
            {"prawo", W - 64, 64, 64, 16},
            {"pd", W - 64, H - 64, 64, 64},
            {"dol", 64, H - 64, 32, 64},
            {"ld", 0, H - 64, 64, 64},
            {"lewo", 0, 64, 64, 32}});
  Canvas centre(8, 8);
  Set(centre.cr(), kPanel);
  cairo_paint(centre.cr());
  SavePng(centre, "gfx/frames/dialog-srodek.png");
}

// Thumbnail frame around a W x H picture at (x, y): the pieces span
// (x-11, y-7) to (x+W+5, y+H+6), so the room outside the picture is uneven
// (11 left, 5 right, 7 top, 6 bottom). The ring is painted evenly round
// the picture, 5 pixels out and 2 over its edge, the rest left clear.
// Corners 32x32, top/left/right tiles 16x16, bottom tiles 16x10, cut from
// one painted frame whose origin is (x-11, y-7).
void WriteThumbFrame(const std::string& colourName, const Rgb& col) {
  const int W = 256, H = 192;
  Canvas p(W + 16, H + 13);
  cairo_t* cr = p.cr();
  RoundRect(cr, 9.5, 5.5, W + 3, H + 3, 8);
  Stroke(cr, col.Dark(0.45), 7);
  RoundRect(cr, 9.5, 5.5, W + 3, H + 3, 8);
  Stroke(cr, col, 4.5);
  RoundRect(cr, 8.5, 4.5, W + 5, H + 5, 9);
  Stroke(cr, col.Light(0.6), 1.2, 0.9);
  CutFrame(p, "gfx/frames/thumb-" + colourName + "-",
           {{"lg", 0, 0, 32, 32},
            {"gora", 32, 0, 16, 16},
            {"pg", W - 16, 0, 32, 32},
            {"prawo", W, 32, 16, 16},
            {"pd", W - 16, H - 19, 32, 32},
            {"dol", 32, H + 3, 16, 10},
            {"ld", 0, H - 19, 32, 32},
            {"lewo", 0, 32, 16, 16}});
}

// Wooden frame of the layout preview: "drewno-poziom" 128x20 tiles along the
// top and bottom, "drewno-pion" 30x115 tiles down the sides.
void WriteWood(const std::string& name, int w, int h, bool vertical) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  Rng rng("wood" + name);
  cairo_rectangle(cr, 0, 0, w, h);
  FillLinear(cr, 0, 0, vertical ? w : 0, vertical ? 0 : h,
             {{0, Hex(0xd8a060)}, {0.5, Hex(0xb07838)}, {1, Hex(0x7a4a20)}});
  for (int i = 0; i < 7; ++i) {
    double o = rng.Range(2, (vertical ? w : h) - 2);
    cairo_new_path(cr);
    for (double t = 0; t <= (vertical ? h : w); t += 4) {
      double d = o + 1.5 * std::sin(t * 0.05 + i);
      if (vertical)
        cairo_line_to(cr, d, t);
      else
        cairo_line_to(cr, t, d);
    }
    Stroke(cr, Hex(0x6a3a18), 0.8, 0.5);
  }
  if (vertical) {
    cairo_rectangle(cr, 0.5, -1, w - 1, h + 2);
  } else {
    cairo_rectangle(cr, -1, 0.5, w + 2, h - 1);
  }
  Stroke(cr, Hex(0x4a2a10), 1.5);
  SavePng(c, "gfx/frames/" + name + ".png");
}

// --- text pictures ------------------------------------------------------------
void TextPicture(const std::string& path, int w, int h, const std::vector<std::string>& lines,
                 double px, const Rgb& fill, const Rgb& outline) {
  Canvas c(w, h);
  double lineH = px * 1.15;
  double y0 = h / 2.0 - lineH * lines.size() / 2 + px * 0.85;
  for (size_t i = 0; i < lines.size(); ++i)
    FancyText(c.cr(), lines[i], w / 2.0, y0 + i * lineH, px, fill, outline, 3.5);
  SavePng(c, path);
}

void WriteDialogTexts() {
  // Centred on (495, 290) in the dialog, above the buttons at y 310.
  TextPicture("gfx/text/clear.png", 460, 60, {"Clear the whole garden?"}, 30, Hex(0xffffff), kInk);
  TextPicture("gfx/text/save.png", 460, 60, {"Save your garden before leaving?"}, 27, Hex(0xffffff),
              kInk);
}

// --- title screen -----------------------------------------------------------------
// Title buttons 300x66 (hover rectangle from the normal picture), centred on x 500.
void WriteTitleButtons() {
  const std::pair<const char*, const char*> items[] = {{"newgarden", "New garden"},
                                                       {"mygardens", "My gardens"},
                                                       {"onlineGallery", "Online gallery"},
                                                       {"options", "Options"},
                                                       {"moreGames", "More games"},
                                                       {"credits", "Credits"},
                                                       {"exit", "Exit"}};
  for (auto [file, text] : items)
    for (int hover = 0; hover < 2; ++hover) {
      Canvas c(300, 66);
      cairo_t* cr = c.cr();
      bool exit = std::string(file) == "exit";
      Pill(cr, 10, 4, 280, 58, hover ? Hex(0xf0a020) : exit ? Hex(0xc8583a) : Hex(0x4aa23a), hover);
      // a small flower on the left end
      Floret(cr, 36, 33, 7, 6, 5, hover ? Hex(0xffffff) : Hex(0xffe0ec));
      Label(cr, text, 160, 33, hover ? 31 : 29, hover);
      SavePng(c, std::string("gfx/startscreen/") + file + (hover ? "2" : "") + ".png");
    }
}

// "floravia.png" 480x150, centred on (512, 120).
void WriteTitle() {
  Canvas c(480, 150);
  cairo_t* cr = c.cr();
  Rng rng("title");
  // a garland of leaves and flowers under the name
  cairo_move_to(cr, 40, 118);
  cairo_curve_to(cr, 160, 150, 320, 150, 440, 118);
  Stroke(cr, Hex(0x3a7a2a), 4);
  for (int i = 0; i < 14; ++i) {
    double t = i / 13.0;
    double x = 40 + 400 * t, y = 118 + 26 * std::sin(t * kPi);
    Ellipse(cr, x, y, 10, 5, rng.Range(-1, 1));
    FillLit(cr, x, y, 10, kLeaf, true);
    Stroke(cr, Hex(0x2a5a1a), 1);
    if (i % 3 == 1) Floret(cr, x, y - 4, 5, 4.5, 3.5, i % 2 ? Hex(0xff7aa8) : Hex(0xffffff));
  }
  FancyText(cr, "Floravia", 240, 100, 96, Hex(0xff8a3a), Hex(0x5a1a10), 5);
  SavePng(c, "gfx/startscreen/floravia.png");
}

// "podklad.png" 128x116, stretched 3.1x5.51 behind the title buttons.
void WriteTitlePanel() {
  Canvas c(128, 116);
  cairo_t* cr = c.cr();
  RoundRect(cr, 2, 2, 124, 112, 9);
  FillLinear(cr, 0, 0, 0, 116, {{0, Hex(0xfffbe8), 0.7}, {1, Hex(0xe8f4d0), 0.6}}, true);
  Stroke(cr, Hex(0x6aa84a), 1.5, 0.9);
  SavePng(c, "gfx/startscreen/podklad.png");
}

// --- options ----------------------------------------------------------------------
void WriteOptions() {
  // labels 230x44 centred at their rows; OK 100x56
  TextPicture("gfx/options/sfx-volume.png", 230, 44, {"Sound effects"}, 28, Hex(0xffffff), kInk);
  TextPicture("gfx/options/music-volume.png", 230, 44, {"Music"}, 28, Hex(0xffffff), kInk);
  TextPicture("gfx/options/full-screen.png", 230, 44, {"Full screen"}, 28, Hex(0xffffff), kInk);
  {
    Canvas c(100, 56);
    Pill(c.cr(), 2, 2, 96, 52, Hex(0x3aa83a), false);
    Label(c.cr(), "OK", 50, 28, 28, false);
    SavePng(c, "gfx/options/ok.png");
  }
  // plus/minus 32x32; the track 112x14 spans the pointer's 100 px of travel;
  // the pointer 18x30; on/off 58x36; slash 16x36
  for (int plus = 0; plus < 2; ++plus) {
    Canvas c(32, 32);
    cairo_t* cr = c.cr();
    cairo_arc(cr, 16, 16, 14, 0, 2 * kPi);
    FillLit(cr, 16, 16, 14, plus ? Hex(0x4aa23a) : Hex(0xe0683a), true);
    Stroke(cr, kInk, 2);
    cairo_move_to(cr, 9, 16);
    cairo_line_to(cr, 23, 16);
    if (plus) {
      cairo_move_to(cr, 16, 9);
      cairo_line_to(cr, 16, 23);
    }
    Stroke(cr, {1, 1, 1}, 4);
    SavePng(c, plus ? "gfx/options/plus.png" : "gfx/options/minus.png");
  }
  {
    Canvas c(112, 14);
    cairo_t* cr = c.cr();
    RoundRect(cr, 1, 3, 110, 8, 4);
    Set(cr, Hex(0x1a3a10), 0.8);
    cairo_fill_preserve(cr);
    Stroke(cr, {1, 1, 1}, 1.2, 0.9);
    for (int i = 0; i <= 10; ++i) {
      cairo_arc(cr, 6 + i * 10, 7, 1.4, 0, 2 * kPi);
      Set(cr, Hex(0xc8f0a0));
      cairo_fill(cr);
    }
    SavePng(c, "gfx/options/zakres.png");
  }
  {
    Canvas c(18, 30);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 9, 29);
    cairo_curve_to(cr, 0, 18, 1, 4, 9, 1);
    cairo_curve_to(cr, 17, 4, 18, 18, 9, 29);
    cairo_close_path(cr);
    FillLit(cr, 9, 12, 10, kSun, true);
    Stroke(cr, Hex(0x6a4a10), 1.5);
    SavePng(c, "gfx/options/wskaznik.png");
  }
  // The game draws the off picture 5 px lower than the on picture; the off
  // word sits 5 px above its picture's middle, so the two words share a line.
  // The chosen one is drawn 1.3 times larger; that is the only difference the
  // game makes between them, so both words are set alike.
  for (auto [file, word, h] :
       {std::tuple<const char*, const char*, int>{"on", "On", 36}, {"off", "Off", 46}}) {
    Canvas c(58, h);
    FancyText(c.cr(), word, 29, 18 - 28 * 1.15 / 2 + 28 * 0.85, 28, Hex(0xffffff), kInk, 3.5);
    SavePng(c, std::string("gfx/options/") + file + ".png");
  }
  TextPicture("gfx/options/slash.png", 16, 36, {"/"}, 28, Hex(0xe8f6c0), kInk);
}

// --- credits ----------------------------------------------------------------------
// Role pictures 380x46 at (512, 320); person pictures 520x64 at (512, 380),
// both drawn at up to 1.52 times their size.
void WriteCredits() {
  const char* roles[][2] = {{"team leader", "Team leader"},
                            {"programming", "Programming"},
                            {"graphics", "Graphics"},
                            {"music sfx", "Music & sound"},
                            {"special t to", "Special thanks to"}};
  for (auto& r : roles)
    TextPicture(std::string("gfx/credits/") + r[0] + ".png", 380, 46, {r[1]}, 34, kSun,
                Hex(0x5a2a10));
  // The team, and under it in a smaller hand how its part was made.
  const char* made[4] = {"", "C++ with SDL and OpenGL", "every picture painted in code",
                         "every tune and sound made in code"};
  for (int i = 1; i <= 4; ++i) {
    Canvas c(520, 64);
    const bool two = made[i - 1][0] != 0;
    FancyText(c.cr(), "The Floravia team", 260, two ? 33 : 44, 36, Hex(0xffffff), kInk, 3.5);
    if (two) FancyText(c.cr(), made[i - 1], 260, 58, 21, Hex(0xfff6c0), kInk, 3);
    SavePng(c, "gfx/credits/person" + std::to_string(i) + ".png");
  }
  TextPicture("gfx/credits/person5.png", 520, 64,
              {"SDL, cairo, FreeType, libpng, libjpeg,", "Ogg Vorbis, curl, zlib, Comic Neue"}, 23,
              Hex(0xffffff), kInk);
}

// --- intro logo -------------------------------------------------------------------
// The game places the logo's pictures by their top-left corners: the red
// panel at (242,300), the arc and the white frame (a 529x100 body) at
// (253,300), the tagline at (253,410), and the letters k e l v at x 262,
// 342, 422, 502 on y 330 and o r a at x 622, 662, 742 on y 315. It covers
// x 522..782 of the body with a flat blue bar. Everything below is set in
// screen pixels and moved into each picture.
namespace logo {
constexpr int kPanelX = 242, kBodyX = 253, kTop = 300, kBodyW = 529, kBodyH = 100;
constexpr int kSplit = 522, kRedRight = 542;  // the red body ends under the bar
constexpr double kRadius = 14;
const Rgb kBackdrop = Hex(0xb4c8dc);  // the intro's clear colour
// Shadows are painted on a screen-sized strip from (240, 296).
constexpr int kShadowX = 240, kShadowY = 296, kShadowW = 570, kShadowH = 130;

// The shadow of a body spanning screen x from `left` to `right`.
std::unique_ptr<Canvas> Shadow(int left, int right, double radius) {
  auto c = std::make_unique<Canvas>(kShadowW, kShadowH);
  RoundRect(c->cr(), left - kShadowX + 4, kTop - kShadowY + 6, right - left, kBodyH, radius);
  Set(c->cr(), {0, 0, 0}, 0.34);
  cairo_fill(c->cr());
  Blur(c->surface(), 3, 2);
  cairo_surface_flush(c->surface());
  return c;
}
double AlphaAt(const Canvas& c, int sx, int sy) {
  const int x = sx - kShadowX, y = sy - kShadowY;
  if (x < 0 || y < 0 || x >= c.w() || y >= c.h()) return 0;
  const uint32_t* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(c.surface()));
  return (px[y * (cairo_image_surface_get_stride(c.surface()) / 4) + x] >> 24) / 255.0;
}

// A die on its corner, five blue pips: the studio's mark, left of the name.
void Die(cairo_t* cr, double cx, double cy, double side) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -0.26);
  RoundRect(cr, -side / 2 + 3, -side / 2 + 5, side, side, side * 0.2);
  Set(cr, Hex(0x5a0a0a), 0.45);
  cairo_fill(cr);
  RoundRect(cr, -side / 2, -side / 2, side, side, side * 0.2);
  FillLinear(cr, 0, -side / 2, 0, side / 2, {{0, Hex(0xffffff)}, {1, Hex(0xdfe4f0)}}, true);
  Stroke(cr, Hex(0x1a1a3a), 3);
  const double d = side * 0.27, r = side * 0.095;
  for (auto [px, py] : {std::pair<double, double>{-d, -d}, {d, -d}, {0, 0}, {-d, d}, {d, d}}) {
    cairo_arc(cr, px, py, r, 0, 2 * kPi);
    FillLit(cr, px, py, r, Hex(0x5a6ae0));
  }
  cairo_restore(cr);
}
}  // namespace logo

void WriteLogo() {
  using namespace logo;
  const auto whole = Shadow(kBodyX, kBodyX + kBodyW, kRadius + 3);
  const auto red = Shadow(kBodyX, kRedRight, kRadius);
  {
    // The red panel alone for its fade-in: its own shadow, a flat red that
    // the frame's gloss shades like the blue half, and the mark.
    const int w = kRedRight + 14 - kPanelX, h = kBodyH + 14;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    cairo_set_source_surface(cr, red->surface(), kShadowX - kPanelX, kShadowY - kTop);
    cairo_paint(cr);
    RoundRect(cr, kBodyX - kPanelX, 0, kRedRight - kBodyX, kBodyH, kRadius);
    FillLinear(cr, 0, 0, 0, kBodyH, {{0, Hex(0xe8402e)}, {1, Hex(0xc42620)}});
    Die(cr, 320 - kPanelX, 350 - kTop, 52);
    SavePng(c, "gfx/logo/czerw z cieniem.png");
  }
  {
    // The arc over the name, clear of the mark.
    Canvas c(kBodyW, kBodyH);
    cairo_t* cr = c.cr();
    cairo_move_to(cr, 112, 93);
    cairo_curve_to(cr, 210, -18, 410, -18, 510, 93);
    Stroke(cr, {1, 1, 1}, 7, 0.95);
    cairo_move_to(cr, 130, 93);
    cairo_curve_to(cr, 220, 2, 400, 2, 492, 93);
    Stroke(cr, Hex(0xffd040), 3, 0.95);
    SavePng(c, "gfx/logo/luk.png");
  }
  {
    // The frame comes last over the panel, the bar and the arc: the gloss
    // that shades both halves alike, the white border, the backdrop over the
    // bar's square corners, and the shadow the whole logo casts (less what
    // the red panel already casts beneath it).
    const int w = kBodyW + 14, h = kBodyH + 14;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    cairo_surface_flush(c.surface());
    uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(c.surface()));
    const int stride = cairo_image_surface_get_stride(c.surface()) / 4;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (x < kBodyW && y < kBodyH) continue;  // the corners come below
        const double s = AlphaAt(*whole, kBodyX + x, kTop + y);
        const double r = AlphaAt(*red, kBodyX + x, kTop + y);
        const double f = r < 1 ? std::clamp((s - r) / (1 - r), 0.0, 1.0) : 0;
        px[y * stride + x] = uint32_t(std::lround(f * 255)) << 24;
      }
    cairo_surface_mark_dirty(c.surface());
    // corners: the backdrop, darkened where the shadow falls
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, kBodyW, kBodyH);
    RoundRect(cr, 0, 0, kBodyW, kBodyH, kRadius + 3);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    Set(cr, kBackdrop);
    cairo_paint(cr);
    cairo_set_source_surface(cr, whole->surface(), kShadowX - kBodyX, kShadowY - kTop);
    cairo_paint(cr);
    cairo_restore(cr);
    // gloss over the body
    RoundRect(cr, 3, 3, kBodyW - 6, kBodyH - 6, kRadius);
    FillLinear(cr, 0, 3, 0, kBodyH - 3,
               {{0, {1, 1, 1}, 0.26},
                {0.45, {1, 1, 1}, 0.0},
                {0.55, {0, 0, 0}, 0.0},
                {1, {0, 0, 0}, 0.2}});
    RoundRect(cr, 3, 3, kBodyW - 6, kBodyH - 6, kRadius);
    Stroke(cr, {1, 1, 1}, 6);
    SavePng(c, "gfx/logo/biala ramka.png");
  }
  TextPicture("gfx/logo/tagline.png", 529, 34, {"playful games for everyone"}, 26, Hex(0x2a4a8a),
              {1, 1, 1});

  // The name on one baseline, evenly spaced and ending inside the white
  // border: the places of o, r and a fix the spacing, the rest follows it
  // to the left, and the mark fills the red panel's start.
  const struct {
    char ch;
    int left, top;
  } letters[] = {{'k', 262, 330}, {'e', 342, 330}, {'l', 422, 330}, {'v', 502, 330},
                 {'o', 622, 315}, {'r', 662, 315}, {'a', 742, 315}};
  const double px = 50, outline = 3, baseline = 371;
  const double rightLimit = kBodyX + kBodyW - 6 - 4;  // inside the border, with air
  const double shadowDx = px * 0.05, shadowDy = px * 0.07;
  Canvas probe(8, 8);
  UseFont(probe.cr(), px);
  cairo_text_extents_t ink[7];
  for (int i = 0; i < 7; ++i) {
    const char s[2] = {letters[i].ch, 0};
    cairo_text_extents(probe.cr(), s, &ink[i]);
  }
  double inkLeft[7];
  inkLeft[6] = letters[6].left + outline + 1;
  if (inkLeft[6] + ink[6].width + outline + shadowDx > rightLimit)
    throw std::runtime_error("the logo's last letter runs over its frame");
  // o, r, a in the room between o's place and a's; k e l v a touch wider,
  // so the bar's edge falls between l and v.
  const double tight =
      std::floor((inkLeft[6] - (letters[4].left + outline + 1) - ink[5].width - ink[4].width) / 2);
  const double wide = tight + 4;
  inkLeft[5] = inkLeft[6] - tight - ink[5].width;
  inkLeft[4] = inkLeft[5] - tight - ink[4].width;
  for (int i = 3; i >= 0; --i) inkLeft[i] = inkLeft[i + 1] - wide - ink[i].width;
  for (int i = 0; i < 7; ++i) {
    const auto& l = letters[i];
    if (inkLeft[i] - outline < l.left) throw std::runtime_error("a logo letter left of its place");
    const double right = inkLeft[i] + ink[i].width + outline + shadowDx + 2;
    Canvas c(int(std::ceil(right - l.left)), int(std::ceil(baseline + shadowDy + 8 - l.top)));
    const double originX = inkLeft[i] - ink[i].x_bearing - l.left;
    const char s[2] = {l.ch, 0};
    FancyText(c.cr(), s, originX + ink[i].x_advance / 2, baseline - l.top, px, {1, 1, 1},
              Hex(0x1a1a3a), outline);
    SavePng(c, std::string("gfx/logo/") + l.ch + ".png");
  }
}

// --- cursors ----------------------------------------------------------------------
// "kursorMain.png" 48x56: a gloved finger whose tip is the hot spot (22, 8).
void WriteMainCursor() {
  Canvas c(48, 56);
  cairo_t* cr = c.cr();
  cairo_new_path(cr);
  cairo_move_to(cr, 22, 6);
  cairo_curve_to(cr, 26, 6, 28, 9, 28, 13);
  cairo_line_to(cr, 28, 26);
  cairo_curve_to(cr, 32, 24, 36, 25, 37, 29);
  cairo_curve_to(cr, 41, 28, 44, 31, 44, 35);
  cairo_line_to(cr, 44, 42);
  cairo_curve_to(cr, 44, 50, 38, 54, 31, 54);
  cairo_line_to(cr, 24, 54);
  cairo_curve_to(cr, 18, 54, 14, 50, 11, 45);
  cairo_line_to(cr, 6, 36);
  cairo_curve_to(cr, 4, 32, 8, 29, 12, 32);
  cairo_line_to(cr, 16, 36);
  cairo_line_to(cr, 16, 13);
  cairo_curve_to(cr, 16, 9, 18, 6, 22, 6);
  cairo_close_path(cr);
  FillLit(cr, 26, 30, 26, Hex(0xfffaf0), true);
  Stroke(cr, Hex(0x2a2a2a), 2.2);
  cairo_move_to(cr, 28, 30);
  cairo_line_to(cr, 28, 38);
  cairo_move_to(cr, 36, 31);
  cairo_line_to(cr, 36, 38);
  Stroke(cr, Hex(0x5a5a5a), 1.3);
  RoundRect(cr, 18, 48, 24, 7, 3);
  Set(cr, Hex(0x4aa23a));
  cairo_fill_preserve(cr);
  Stroke(cr, Hex(0x1a4a10), 1.2);
  SavePng(c, "gfx/coursors/kursorMain.png");
}

// "kursor.png" 54x64: the shovel; the game puts (w/3, h/4) = (18, 16) on the
// mouse, so the blade's tip is there.
void WriteShovelCursor() {
  Canvas c(54, 64);
  Shovel(c.cr(), 18, 16, 50);
  SavePng(c, "gfx/coursors/kursor.png");
}

}  // namespace

void AddUiJobs(std::vector<Job>& jobs) {
  jobs.push_back(WriteButtons);
  jobs.push_back(WriteTab);
  jobs.push_back(WriteVote);
  jobs.push_back(WriteShovelButton);
  jobs.push_back(WriteActionButtons);
  jobs.push_back(WriteDialogFrame);
  jobs.push_back([] { WriteThumbFrame("blue", Hex(0x3a8ae0)); });
  jobs.push_back([] { WriteThumbFrame("rozowy", Hex(0xff6aa8)); });
  jobs.push_back([] { WriteWood("drewno-poziom", 128, 20, false); });
  jobs.push_back([] { WriteWood("drewno-pion", 30, 115, true); });
  jobs.push_back(WriteDialogTexts);
  jobs.push_back(WriteTitleButtons);
  jobs.push_back(WriteTitle);
  jobs.push_back(WriteTitlePanel);
  jobs.push_back(WriteOptions);
  jobs.push_back(WriteCredits);
  jobs.push_back(WriteLogo);
  jobs.push_back(WriteMainCursor);
  jobs.push_back(WriteShovelCursor);
}

}  // namespace forge
