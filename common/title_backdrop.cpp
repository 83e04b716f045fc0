/*
 * Loads the title screen's images from the bundle folder, places nine clouds, and each frame fades
 * alpha in, moves the clouds and draws the sky, the clouds and two landscape halves. The
 * constructor makes the object the global titleBackdrop. Rysuj's parts must run in order, because
 * StartFrame sets the blend and alpha that the layers are drawn with.
 */
#include "common/title_backdrop.h"

#include "common/globals.h"

TTitleBackdrop* titleBackdrop = nullptr;

const std::string PathBmpSSBackdropTop = "gfx/startscreen/background-p2.png";
const std::string PathBmpSSBackdropBottom = "gfx/startscreen/background-p1.jpg";
const std::string PathBmpSSSky = "gfx/startscreen/niebo.jpg";
const std::string PathBmpCloud1 = "gfx/startscreen/chmurka1.png";
const std::string PathBmpCloud2 = "gfx/startscreen/chmurka2.png";
const std::string PathBmpCloud3 = "gfx/startscreen/chmurka3.png";

TTitleBackdrop::TTitleBackdrop() {
  titleBackdrop = this;
  auto load = [](const std::string& path, unsigned flags) {
    return plat::LoadImage(bundleDir + path, flags);
  };
  // Only the cloud images take these flags; the sky and landscape take the automatic ones.
  const unsigned mipmapped = plat::kMasked | plat::kFiltered | plat::kMipmapped;
  backdrop[0] = load(PathBmpSSBackdropTop, plat::kAutoImageFlags);
  backdrop[1] = load(PathBmpSSBackdropBottom, plat::kAutoImageFlags);
  skyImage = load(PathBmpSSSky, plat::kAutoImageFlags);
  cloudImage1 = load(PathBmpCloud1, mipmapped);
  cloudImage2 = load(PathBmpCloud2, mipmapped);
  cloudImage3 = load(PathBmpCloud3, mipmapped);

  // Three clouds per image. Each group has its own second argument (4, 20, 40) and its own band of
  // y values: 55-75, 130-140 and 180-190.
  clouds.DodajChmurke(cloudImage1, 4, 70, 55);
  clouds.DodajChmurke(cloudImage1, 4, 512, 75);
  clouds.DodajChmurke(cloudImage1, 4, 953, 65);
  clouds.DodajChmurke(cloudImage2, 20, 0, 130);
  clouds.DodajChmurke(cloudImage2, 20, 341, 140);
  clouds.DodajChmurke(cloudImage2, 20, 682, 135);
  clouds.DodajChmurke(cloudImage3, 40, 170, 180);
  clouds.DodajChmurke(cloudImage3, 40, 512, 190);
  clouds.DodajChmurke(cloudImage3, 40, 853, 185);
}

TTitleBackdrop::~TTitleBackdrop() {
  // A newer backdrop may already have replaced this one; the global is cleared only while it still
  // points here.
  if (titleBackdrop == this) titleBackdrop = nullptr;
}

void TTitleBackdrop::StartFrame() {
  plat::SetBlend(plat::Blend::Alpha);
  // Single precision on purpose: ten steps of 0.1f pass 1.0 exactly once.
  if (fade < 1.0f) fade += 0.1f;
  plat::SetAlpha(fade);
}

void TTitleBackdrop::DrawBackdropLayers() {
  // The sky image is stretched 8 by 3, and the scale must be back to 1 before the clouds and
  // landscape are drawn.
  plat::SetScale(8, 3);
  plat::DrawImage(skyImage, 0, 0);
  plat::SetScale(1, 1);
  clouds.Rysuj();
  plat::DrawImage(backdrop[0], 0, 0);
  // The lower landscape half starts 512 pixels down.
  plat::DrawImage(backdrop[1], 0, 512);
}

void TTitleBackdrop::Rysuj(int /*backdropOnly*/) {
  StartFrame();
  // The clouds move before drawing, so each frame shows their new positions.
  clouds.Przesun();
  DrawBackdropLayers();
}
