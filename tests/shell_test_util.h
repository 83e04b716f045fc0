// Small pictures for the shell's screen tests.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/gfx.h"
#include "shell/globals.h"
#include "support/screen.h"

namespace shelltest {

// An opaque one-colour PNG at bundleDir + relPath (folders made as needed).
inline void SolidPng(const std::string& relPath, int w, int h, int r, int g, int b) {
  const std::string path = bundleDir + relPath;
  plat::CreateDirs(path.substr(0, path.rfind('/')));
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < w * h; ++i) {
    rgba.insert(rgba.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                             static_cast<std::uint8_t>(b), 255});
  }
  testsupport::WritePng(path, w, h, rgba);
}

inline plat::ImageRef SolidImage(int w, int h, int r, int g, int b) {
  plat::Pixmap pm;
  pm.width = w;
  pm.height = h;
  pm.hasAlpha = true;
  for (int i = 0; i < w * h; ++i) {
    pm.rgba.insert(pm.rgba.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(b), 255});
  }
  return plat::ImageFromPixmap(pm, plat::kNoImageFlags);
}

// Points bundleDir at a fresh, empty resource folder for the test.
class TempBundle {
 public:
  // MakeTempDir ends in "/", as bundleDir must.
  TempBundle() : saved_(bundleDir) { bundleDir = testsupport::MakeTempDir(); }
  ~TempBundle() { bundleDir = saved_; }

 private:
  std::string saved_;
};

}  // namespace shelltest
