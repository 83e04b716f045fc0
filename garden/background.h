// Garden layouts: a scene in three grass variants and a placement mask.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx.h"

class TBackground {
 public:
  std::string path;  // as registered; garden files name the layout by it
  std::array<std::string, 3> grassPaths;
  std::string maskPath;

  static std::unique_ptr<TBackground> Create(const std::string& path);
};

class TBgManager {
 public:
  plat::ImageRef image;  // scene of the current layout and grass variant
  plat::ImageRef mask;   // opaque pixels: nothing may stand there
  std::vector<std::unique_ptr<TBackground>> backgrounds;
  TBackground* current = nullptr;
  int grassIndex = 0;
  int count = 0;

  void AddBackground(const std::string& path);
  // Exact path match; no match changes nothing. Always loads grass 0.
  void LoadBackground(const std::string& path);
  // 1 when the variant was set (its load attempted), 0 when nothing changed.
  int SetGrass(int i, int force);
  // Ends the program when no scene is loaded.
  void DrawBackground();
  // The layout chooser: 1 when one was chosen, 0 on cancel.
  int Run();

 private:
  void LoadCurrent(bool shown);
};

extern TBgManager* bgManager;
