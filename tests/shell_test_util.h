// Small pictures for the shell's screen tests.
#pragma once

#include <string>
#include <vector>

#include "common/globals.h"
#include "platform/gfx.h"
#include "support/screen.h"

namespace shelltest {

// An opaque one-colour PNG at bundleDir + relPath (folders made as needed).
inline void SolidPng(const std::string& relPath, int w, int h, int r, int g, int b) {
  testsupport::WriteSolidPng(bundleDir + relPath, w, h, {r, g, b, 255});
}

inline plat::ImageRef SolidImage(int w, int h, int r, int g, int b) {
  plat::Pixmap pm;
  pm.width = w;
  pm.height = h;
  pm.hasAlpha = true;
  pm.rgba = testsupport::SolidRgba(w, h, {r, g, b, 255});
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
