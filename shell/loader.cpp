/*
 * A loading screen. Each Update adds one step, redraws the picture, caption and bar, then presents
 * the frame.
 */
#include "shell/loader.h"

#include "common/globals.h"

TLoader* loader = nullptr;

TLoader::TLoader() {
  image = plat::LoadImage(bundleDir + "gfx/loader/loading.png", plat::kAutoImageFlags);
  font = plat::LoadFont(bundleDir + "gfx/fonts/comic.ttf", 14, true);
  progress = 0;
  total = 19;
}

void TLoader::rysuj() {
  plat::SetAlpha(1);
  plat::SetClsColor(180, 200, 220);
  plat::Cls();
  plat::SetBlend(plat::Blend::Alpha);
  plat::DrawImage(image, 384, 302);
  plat::SetColor(255, 255, 255);
  plat::SetFont(font);
  plat::DrawText(loaderCaption, 452, 459);
  plat::SetAlpha(0.6f);
  // The bar grows to 184 pixels at full progress. Step 10 of 19, for example, gives about 96.8
  // pixels.
  plat::DrawRect(425, 416, 184.0f * static_cast<float>(progress) / static_cast<float>(total), 17);
  plat::SetAlpha(1);
}

void TLoader::add() { ++progress; }

void TLoader::Update() {
  add();
  rysuj();
  plat::Flip();
}
