// The title screen's sky, drifting clouds and landscape. Other menu screens
// draw it behind themselves; they reach the title screen through this base.
#pragma once

#include <string>

#include "common/clouds.h"
#include "platform/gfx.h"

extern const std::string PathBmpSSBackdropTop;
extern const std::string PathBmpSSBackdropBottom;
extern const std::string PathBmpSSSky;
extern const std::string PathBmpCloud1;
extern const std::string PathBmpCloud2;
extern const std::string PathBmpCloud3;

class TTitleBackdrop {
 public:
  // The newest one is the backdrop (there is one, made at start-up).
  TTitleBackdrop();
  virtual ~TTitleBackdrop();
  TTitleBackdrop(const TTitleBackdrop&) = delete;
  TTitleBackdrop& operator=(const TTitleBackdrop&) = delete;

  // Sky, clouds and landscape, fading in; leaves alpha blending, alpha
  // `fade` and scale 1. The title screen adds its frame and buttons when
  // backdropOnly is 0.
  virtual void Rysuj(int backdropOnly);

 protected:
  // Rysuj in parts: the blend mode and the fade-in alpha, then the sky, the
  // clouds where they stand and the landscape (leaving scale 1).
  void StartFrame();
  void DrawBackdropLayers();

 public:
  plat::ImageRef backdrop[2];
  plat::ImageRef skyImage;
  plat::ImageRef cloudImage1, cloudImage2, cloudImage3;
  TChmurki clouds;
  float fade = 0.0f;
};

// The title screen (`sScreen`) seen as the backdrop of the other screens.
extern TTitleBackdrop* titleBackdrop;
