// Shared pieces of the resource forge: canvases, colours, seeded randomness,
// the output writers and the job list.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace forge {

constexpr double kPi = 3.14159265358979323846;

// --- colours -------------------------------------------------------------
struct Rgb {
  double r = 0, g = 0, b = 0;
  Rgb Mix(const Rgb& o, double t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t};
  }
  Rgb Light(double t) const { return Mix({1, 1, 1}, t); }
  Rgb Dark(double t) const { return Mix({0, 0, 0}, t); }
};
inline Rgb Hex(uint32_t v) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// --- seeded randomness: every picture and sound seeds its own stream --------
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) { Next(); }
  explicit Rng(const std::string& name);
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uni() { return (Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double a, double b) { return a + (b - a) * Uni(); }
  int Int(int n) { return static_cast<int>(Uni() * n); }
  double Gauss() {
    double u = Uni() + 1e-12, v = Uni();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2 * kPi * v);
  }

 private:
  uint64_t s_;
};
uint64_t HashName(const std::string& s);

// --- canvases ---------------------------------------------------------------
// An ARGB32 surface with its context; everything we paint goes through one.
class Canvas {
 public:
  Canvas(int w, int h);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surf_; }
  int w() const { return w_; }
  int h() const { return h_; }
  // Paints another canvas at (x, y), optionally scaled.
  void Blit(const Canvas& src, double x, double y, double sx = 1, double sy = 1,
            double alpha = 1) const;

 private:
  int w_, h_;
  cairo_surface_t* surf_;
  cairo_t* cr_;
};

// Box blur of the whole surface (premultiplied, so transparency blurs right).
void Blur(cairo_surface_t* s, int radius, int passes = 3);
// Multiplies every pixel's alpha and sets its colour (for silhouettes).
void Silhouette(cairo_surface_t* s, const Rgb& c, double alpha);

// --- output ---------------------------------------------------------------
void SetOutputRoot(const std::string& dir);
const std::string& OutputRoot();
void MakeDirsFor(const std::string& relPath);
// Writes an RGBA PNG (always with an alpha channel) and keeps it for the sheet.
void SavePng(const Canvas& c, const std::string& relPath);
void SaveJpeg(const Canvas& c, const std::string& relPath, int quality = 90);
// Contact sheet of every picture written so far, sorted by path.
void WriteSheet(const std::string& file);
void CopyFile(const std::string& from, const std::string& relPath);

// --- text ---------------------------------------------------------------
// The game's copy of the font (the forge paints with the original).
void WriteGameFont(const std::string& from, const std::string& relPath);
void LoadFont(const std::string& path);
// Selects the game's face at the given pixel size on the context.
void UseFont(cairo_t* cr, double px);
double TextWidth(cairo_t* cr, const std::string& s);
// Text centred on (cx, baseline y) with an outline and a soft drop shadow.
void FancyText(cairo_t* cr, const std::string& s, double cx, double y, double px, const Rgb& fill,
               const Rgb& outline, double outlineW, bool gradient = true);

// --- jobs -----------------------------------------------------------------
using Job = std::function<void()>;
void AddGardenJobs(std::vector<Job>& jobs);
void AddSceneJobs(std::vector<Job>& jobs);
void AddUiJobs(std::vector<Job>& jobs);
void AddSoundJobs(std::vector<Job>& jobs);

}  // namespace forge
