/*
 * Runs the title screen: seven buttons over the animated backdrop, picked by mouse hover or the up
 * and down keys. Run returns the highlighted button's code, 1 to 7, on a click, space or return.
 * TPrzycisk holds one button's two pictures and its highlight state, and TStartScreen owns the
 * buttons and draws frame, title and buttons over the backdrop layers. When the scene can be kept,
 * DrawKept redraws only the changed regions into kept_ and copies it out each frame. WarmUp and
 * TitleScreenFiles walk the same pictures, for drawing during loading and for prefetching.
 */
#include "shell/start_screen.h"

#include <algorithm>
#include <cmath>

#include "common/cursor.h"
#include "common/globals.h"
#include "platform/input.h"
#include "platform/screen_rect.h"
#include "platform/system.h"
#include "sound/sound_engine.h"

TStartScreen* sScreen = nullptr;

const std::string PathBmpSSFrame = "gfx/startscreen/podklad.png";
const std::string PathBmpSSTitle = "gfx/startscreen/floravia.png";
const std::string PathBmpSSBtNew = "gfx/startscreen/newgarden.png";
const std::string PathBmpSSBtNew2 = "gfx/startscreen/newgarden2.png";
const std::string PathBmpSSBtMyGardens = "gfx/startscreen/mygardens.png";
const std::string PathBmpSSBtMyGardens2 = "gfx/startscreen/mygardens2.png";
const std::string PathBmpSSBtOptions = "gfx/startscreen/options.png";
const std::string PathBmpSSBtOptions2 = "gfx/startscreen/options2.png";
const std::string PathBmpSSBtExit = "gfx/startscreen/exit.png";
const std::string PathBmpSSBtExit2 = "gfx/startscreen/exit2.png";

namespace {

// The seven buttons, top to bottom; a button's code is its place from 1.
struct TitleButton {
  std::string normal, highlight;
  int cy;
};
// The table is built on first call and shared, so TitleScreenFiles can run before any TStartScreen
// exists. Table order gives the codes.
const std::vector<TitleButton>& TitleButtons() {
  static const std::vector<TitleButton> buttons = {
      {PathBmpSSBtNew, PathBmpSSBtNew2, 230},
      {PathBmpSSBtMyGardens, PathBmpSSBtMyGardens2, 315},
      {"gfx/startscreen/onlineGallery.png", "gfx/startscreen/onlineGallery2.png", 400},
      {PathBmpSSBtOptions, PathBmpSSBtOptions2, 490},
      {"gfx/startscreen/moreGames.png", "gfx/startscreen/moreGames2.png", 568},
      {"gfx/startscreen/credits.png", "gfx/startscreen/credits2.png", 643},
      {PathBmpSSBtExit, PathBmpSSBtExit2, 715},
  };
  return buttons;
}

// Does nothing while soundEngine is still null.
void PlayButtonEffect() {
  if (soundEngine) soundEngine->PlaySfx("przycisk");
}

// MidHandle makes the drawing point the picture's centre. A failed load is returned null.
plat::ImageRef LoadCentred(const std::string& path) {
  auto image = plat::LoadImage(bundleDir + path, plat::kMasked);
  if (image) image->MidHandle();
  return image;
}

// Where a picture drawn at scale 1 with its handle on (x, y) lands, a pixel
// wider on every side for the filtering's sake, clipped to the screen.
plat::ScreenRect Footprint(const plat::Image* pic, float x, float y) {
  // Gives an empty rectangle for a missing or zero-size picture. Example: a 100 by 50 picture with
  // its handle at (50, 25), drawn at (500, 230), covers (449, 204) to (551, 256).
  if (!pic || pic->Width() <= 0 || pic->Height() <= 0) return {};
  const float left = x - pic->HandleX(), top = y - pic->HandleY();
  plat::ScreenRect r;
  r.x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
  r.y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
  r.x1 = std::min(plat::kScreenWidth, static_cast<int>(std::ceil(left + pic->Width())) + 1);
  r.y1 = std::min(plat::kScreenHeight, static_cast<int>(std::ceil(top + pic->Height())) + 1);
  return r.Empty() ? plat::ScreenRect{} : r;
}

// The sky is drawn eight times wider and three times higher from the
// top-left corner: kept, it must hide everything under it.
bool SkyCoversScreen(const plat::ImageRef& sky) {
  // The sky only hides everything if it is drawn from its corner, is large enough at 8 by 3 times,
  // and every alpha byte of frame 0 is 255.
  if (!sky || sky->HandleX() != 0 || sky->HandleY() != 0) return false;
  if (sky->Width() * 8 < plat::kScreenWidth || sky->Height() * 3 < plat::kScreenHeight) {
    return false;
  }
  const plat::Pixmap& pm = sky->FramePixels(0);
  for (size_t i = 3; i < pm.rgba.size(); i += 4) {
    if (pm.rgba[i] != 255) return false;
  }
  return true;
}

}  // namespace

// Both pictures are loaded centred, and the button starts unhighlighted.
std::unique_ptr<TPrzycisk> TPrzycisk::Konstruktor(const std::string& normalPath,
                                                  const std::string& highlightPath, int cx, int cy,
                                                  int code) {
  auto button = std::make_unique<TPrzycisk>();
  button->cx = cx;
  button->cy = cy;
  button->code = code;
  button->highlighted = 0;
  button->normalImage = LoadCentred(normalPath);
  button->highlightImage = LoadCentred(highlightPath);
  return button;
}

// The bounds are strict, with the top edge moved 5 pixels down. For a 200 by 60 picture at (500,
// 230), the mouse must lie within x 401 to 599 and y 206 to 259. The sound plays only when the
// highlight turns on.
int TPrzycisk::SprawdzZaznaczenieMyszka() {
  // A button without its normal picture has no hover area.
  bool over = false;
  if (normalImage) {
    const int halfW = normalImage->Width() / 2;
    const int halfH = normalImage->Height() / 2;
    const int mx = plat::MouseX();
    const int my = plat::MouseY();
    over = mx > cx - halfW && mx < cx + halfW && my > cy - halfH + 5 && my < cy + halfH;
  }
  if (over) {
    if (highlighted == 0) PlayButtonEffect();
    highlighted = 1;
  } else {
    highlighted = 0;
  }
  return highlighted;
}

void TPrzycisk::SprawdzZaznaczenieKursorem(int selection) {
  highlighted = selection == code ? 1 : 0;
}

void TPrzycisk::Rysuj() {
  plat::DrawImage(highlighted != 0 ? highlightImage : normalImage, static_cast<float>(cx),
                  static_cast<float>(cy));
}

// All buttons sit at x 500 and get codes 1 to 7 in table order.
TStartScreen::TStartScreen() {
  frameImage = plat::LoadImage(bundleDir + PathBmpSSFrame, plat::kAutoImageFlags);
  titleImage = plat::LoadImage(bundleDir + PathBmpSSTitle,
                               plat::kMasked | plat::kFiltered | plat::kMipmapped);
  if (titleImage) titleImage->MidHandle();

  int code = 0;
  for (const TitleButton& b : TitleButtons()) {
    buttons.push_back(TPrzycisk::Konstruktor(b.normal, b.highlight, 500, b.cy, ++code));
  }
}

void TStartScreen::DrawForeground() {
  // The frame is stretched, and the scale is reset to 1 before the title and buttons, which
  // Footprint also assumes.
  plat::SetScale(3.1f, 5.51f);
  plat::DrawImage(frameImage, 314, 120);
  plat::SetScale(1, 1);
  plat::DrawImage(titleImage, 512, 120);
  for (const auto& button : buttons) button->Rysuj();
}

// The clouds move once per frame whichever path draws them. The cursor is drawn after the kept
// copy, so it never enters it.
void TStartScreen::Rysuj(int backdropOnly) {
  if (backdropOnly != 0) {
    TTitleBackdrop::Rysuj(backdropOnly);
    return;
  }
  StartFrame();
  clouds.Przesun();
  if (!DrawKept()) {
    DrawBackdropLayers();
    DrawForeground();
  }
  if (cursor) cursor->Draw();
}

// The list holds 8 scene pictures plus a normal and highlight picture for each button, 22 in all.
// Part p draws every kWarmUpParts-th picture from p, so running every part draws each picture
// once. The viewport is 1 by 1 pixel, and all drawing state is restored afterwards.
void TStartScreen::WarmUp(int part) {
  std::vector<plat::ImageRef> pictures = {skyImage,    backdrop[0], backdrop[1], cloudImage1,
                                          cloudImage2, cloudImage3, frameImage,  titleImage};
  for (const auto& b : buttons) {
    pictures.push_back(b->normalImage);
    pictures.push_back(b->highlightImage);
  }
  int vx, vy, vw, vh, r, g, b;
  float sx, sy;
  plat::GetViewport(vx, vy, vw, vh);
  plat::GetColor(r, g, b);
  plat::GetScale(sx, sy);
  const float alpha = plat::GetAlpha();
  const plat::Blend blend = plat::GetBlend();
  plat::SetViewport(0, 0, 1, 1);
  plat::SetBlend(plat::Blend::Alpha);
  plat::SetScale(1, 1);
  for (size_t i = static_cast<size_t>(part); i < pictures.size(); i += kWarmUpParts) {
    // Fading in, then fully opaque.
    for (float a : {0.5f, 1.0f}) {
      plat::SetAlpha(a);
      plat::DrawImage(pictures[i], 0, 0);
    }
  }
  plat::SetViewport(vx, vy, vw, vh);
  plat::SetColor(r, g, b);
  plat::SetScale(sx, sy);
  plat::SetAlpha(alpha);
  plat::SetBlend(blend);
}

// Returns false, leaving the caller to draw everything, when the scene is not kept, the fade is
// unfinished or NaN, the viewport is not the full screen, or the sky does not cover it.
bool TStartScreen::DrawKept() {
  // The fade-in is drawn as it is; alpha is clamped to 1 when drawing.
  if (!keepScene || !(fade >= 1.0f)) return false;
  int vx, vy, vw, vh;
  plat::GetViewport(vx, vy, vw, vh);
  if (vx != 0 || vy != 0 || vw != plat::kScreenWidth || vh != plat::kScreenHeight) return false;
  // The coverage test reruns only when skyImage is no longer the picture last tested.
  if (skyChecked_.lock() != skyImage) {
    skyChecked_ = skyImage;
    skyCovers_ = SkyCoversScreen(skyImage);
  }
  if (!skyCovers_) return false;

  std::vector<KeptCloud> nowClouds;
  for (const auto& c : clouds.clouds) nowClouds.push_back({c->x, c->y, c->image.get()});
  std::vector<const plat::Image*> nowButtons;
  for (const auto& b : buttons) {
    nowButtons.push_back((b->highlighted != 0 ? b->highlightImage : b->normalImage).get());
  }
  int r, g, b;
  plat::GetColor(r, g, b);
  // A change in colour, fade or counts, or a kept scene not ready yet, means a full redraw.
  const bool sameLook = kept_.Ready() && r == keptR_ && g == keptG_ && b == keptB_ &&
                        fade == keptFade_ && nowClouds.size() == keptClouds_.size() &&
                        nowButtons.size() == keptButtons_.size();
  std::vector<plat::ScreenRect> rects;
  if (sameLook) {
    // A moved or swapped cloud marks both its old and new footprint.
    for (size_t i = 0; i < nowClouds.size(); ++i) {
      const KeptCloud& was = keptClouds_[i];
      const KeptCloud& is = nowClouds[i];
      if (was.x == is.x && was.y == is.y && was.image == is.image) continue;
      plat::ScreenRect r = Footprint(was.image, was.x, static_cast<float>(was.y));
      r.Add(Footprint(is.image, is.x, static_cast<float>(is.y)));
      plat::AddMerged(rects, r);
    }
    for (size_t i = 0; i < nowButtons.size(); ++i) {
      if (nowButtons[i] == keptButtons_[i]) continue;
      const float x = static_cast<float>(buttons[i]->cx), y = static_cast<float>(buttons[i]->cy);
      plat::ScreenRect r = Footprint(keptButtons_[i], x, y);
      r.Add(Footprint(nowButtons[i], x, y));
      plat::AddMerged(rects, r);
    }
  }
  // With the same look and no changed area, the kept scene is copied as it is.
  if (!sameLook || !rects.empty()) {
    // On failure nothing is recorded, so the next frame tries again and full drawing serves
    // meanwhile.
    if (!kept_.Begin()) return false;
    if (sameLook) {
      for (const plat::ScreenRect& r : rects) {
        // The whole scene is drawn, but the viewport limits the change to the rectangle.
        plat::SetViewport(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        DrawBackdropLayers();
        DrawForeground();
      }
      plat::SetViewport(0, 0, plat::kScreenWidth, plat::kScreenHeight);
    } else {
      DrawBackdropLayers();
      DrawForeground();
    }
    kept_.End();
    // The snapshot is taken only after a finished redraw, so the next comparison starts from what
    // kept_ holds.
    keptClouds_ = std::move(nowClouds);
    keptButtons_ = std::move(nowButtons);
    keptR_ = r;
    keptG_ = g;
    keptB_ = b;
    keptFade_ = fade;
  }
  kept_.Copy(0, 0);
  plat::SetScale(1, 1);
  return true;
}

// Selection wraps around: up from 1, or from 0 when nothing is selected, goes to 7, and down from
// 7 goes to 1. The sound plays on every press.
void TStartScreen::PrzesunKursor(int up) {
  PlayButtonEffect();
  const int count = static_cast<int>(buttons.size());
  if (up != 0) {
    selection = selection > 1 ? selection - 1 : count;
  } else {
    selection = selection < count ? selection + 1 : 1;
  }
}

// A hovered button clears the keyboard selection. Without one, the mouse pass has cleared every
// highlight and the keyboard pass sets the selected one.
void TStartScreen::SprawdzPrzyciski() {
  for (const auto& button : buttons) {
    if (button->SprawdzZaznaczenieMyszka() != 0) selection = 0;
  }
  if (selection != 0) {
    for (const auto& button : buttons) button->SprawdzZaznaczenieKursorem(selection);
  }
}

// A press with nothing highlighted keeps the result at 0, so the loop runs another frame.
int TStartScreen::Run() {
  int result = 0;
  while (result == 0) {
    if (plat::KeyHit(plat::kKeyDown)) PrzesunKursor(0);
    if (plat::KeyHit(plat::kKeyUp)) PrzesunKursor(1);
    SprawdzPrzyciski();
    // Polled in this order; the first press found stops the polling.
    const bool pressed = plat::MouseHit(plat::kMouseLeft) != 0 ||
                         plat::KeyHit(plat::kKeySpace) != 0 || plat::KeyHit(plat::kKeyReturn) != 0;
    if (pressed) {
      for (const auto& button : buttons) {
        if (button->highlighted != 0) result = button->code;
      }
    }
    plat::Cls();
    Rysuj(0);
    plat::Flip();
    if (plat::AppTerminate()) plat::EndProgram(0);
  }
  return result;
}

std::vector<std::string> TitleScreenFiles() {
  // In the order the constructors load them.
  std::vector<std::string> files;
  for (const std::string* path :
       {&PathBmpSSBackdropTop, &PathBmpSSBackdropBottom, &PathBmpSSSky, &PathBmpCloud1,
        &PathBmpCloud2, &PathBmpCloud3, &PathBmpSSFrame, &PathBmpSSTitle}) {
    files.push_back(bundleDir + *path);
  }
  // Normal before highlight for each button, matching the load order in Konstruktor.
  for (const TitleButton& b : TitleButtons()) {
    files.push_back(bundleDir + b.normal);
    files.push_back(bundleDir + b.highlight);
  }
  return files;
}
