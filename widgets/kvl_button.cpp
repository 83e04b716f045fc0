/*
 * Provides three kinds of button: plain-picture buttons with a hover effect, two-frame strip
 * buttons, and strip buttons with a centred caption. It also holds the factories that load or take
 * each button's picture, size the button from it and place it. Image and strip buttons, captioned
 * ones included, poll through PollButton, which tracks isOver, fires OnOver and OnOut on changes,
 * and returns the id while the left button is held inside. Draw reads the isOver left by the last
 * poll, so State should run before Draw each frame for the hover to show.
 */
#include "widgets/kvl_button.h"

#include "common/globals.h"
#include "common/shadowed_text.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/sound_engine.h"

TAnimButton* reseter = nullptr;

namespace {

// Plays nothing when no sound engine exists.
void PlayUiSfx(const std::string& name) {
  if (soundEngine) soundEngine->PlaySfx(name);
}

// Shared by the image and the animated buttons: strictly inside, reported
// on every poll while held.
int PollButton(TKVLButton& b) {
  // A hidden or disabled button is not polled at all, so its isOver keeps whatever value it had.
  if (b.enabled == 0 || b.visible == 0) return 0;
  const int mx = plat::MouseX();
  const int my = plat::MouseY();
  // The test is strict on all four sides: a button at x 10 with width 20 takes mx 11 to 29 only.
  const bool inside = b.x < mx && mx < b.x + b.width && b.y < my && my < b.y + b.height;
  if (!inside) {
    if (b.isOver == 1) b.OnOut();
    b.isOver = 0;
    return 0;
  }
  if (b.isOver == 0) b.OnOver();
  b.isOver = 1;
  // The id, and OnClick, come back on every poll for as long as the button is held, not once per
  // press.
  if (!plat::MouseDown(plat::kMouseLeft)) return 0;
  b.OnClick();
  return b.id;
}

// Any align other than 0 or 1 leaves the position untouched, which is (0, 0) for a new button.
void Place(TKVLButton& b, float x, float y, int align) {
  if (align == 0) {
    b.x = x;
    b.y = y;
  } else if (align == 1) {
    // Centring uses the size already taken from the picture, so it must come after loading; a
    // failed load leaves the size 0 and puts the corner at (x, y).
    b.x = x - b.width / 2;
    b.y = y - b.height / 2;
  }
}

void TakeImage(TKVLButton& b, const plat::ImageRef& image) {
  // On a null picture, image, width and height are left as they were.
  if (!image) {
    plat::Notify("Invalid object type");
    return;
  }
  b.image = image;
  b.width = static_cast<float>(image->Width());
  b.height = static_cast<float>(image->Height());
}

// Two frames side by side; an odd last column belongs to neither.
void LoadAnimStrip(TAnimButton& b, const std::string& source) {
  if (source.empty()) {
    plat::Notify("Invalid object type");
    return;
  }
  plat::PixmapRef pm = plat::LoadPixmap(bundleDir + source);
  if (!pm) {
    plat::Notify("Can't load image: " + source);
    return;
  }
  // Each frame is half the strip, rounded down: a strip 181 px wide gives two 90 px frames.
  const int w = pm->width / 2;
  b.image = plat::AnimImageFromPixmap(*pm, w, pm->height, 0, 2,
                                      plat::kMasked | plat::kFiltered | plat::kMipmapped);
  b.width = static_cast<float>(w);
  b.height = static_cast<float>(pm->height);
}

void SetCaption(TTextAnimButton& b, const std::string& caption, const plat::FontRef& font,
                float textOffsetY, float textOffsetX) {
  b.caption = caption;
  b.font = font;
  b.textOffsetY = textOffsetY;
  b.textOffsetX = textOffsetX;
}

}  // namespace

void TImageButton::Draw() {
  if (visible == 0) return;
  if (isOver == 1) {
    DrawOnOver();
  } else {
    DrawOnOut();
  }
}

int TImageButton::State() { return PollButton(*this); }

void TImageButton::OnOver() { PlayUiSfx("przycisk"); }

// A hoverEffect outside 0 to 2 draws nothing at all while hovered.
void TImageButton::DrawOnOver() {
  switch (hoverEffect) {
    case 0:
      DrawGlowed();
      break;
    case 1:
      DrawEnlarged();
      break;
    case 2:
      DrawDarkned();
      break;
    default:
      break;
  }
}

void TImageButton::DrawOnOut() { plat::DrawImage(image, x, y, 0); }

// The colour is reset to white afterwards, so later drawing is not tinted.
void TImageButton::DrawGlowed() {
  plat::SetColor(100, 255, 200);
  plat::DrawImage(image, x, y, 0);
  plat::SetColor(255, 255, 255);
}

void TImageButton::DrawEnlarged() {
  plat::SetScale(1.15f, 1.15f);
  // Truncated to whole pixels; the centre stays within a pixel.
  const int ex = static_cast<int>(x - width * 0.15f / 2);
  const int ey = static_cast<int>(y - height * 0.15f / 2);
  plat::DrawImage(image, ex, ey, 0);
  plat::SetScale(1, 1);
}

void TImageButton::DrawDarkned() {
  plat::SetColor(200, 200, 200);
  plat::DrawImage(image, x, y, 0);
  plat::SetColor(255, 255, 255);
}

void TAnimButton::Draw() {
  if (visible == 0) return;
  if (isOver == 1) {
    DrawOnOver();
  } else {
    DrawOnOut();
  }
}

int TAnimButton::State() { return PollButton(*this); }

void TAnimButton::OnOver() { PlayUiSfx("przycisk"); }

void TAnimButton::DrawOnOver() { plat::DrawImage(image, x, y, overFrame); }

void TAnimButton::DrawOnOut() { plat::DrawImage(image, x, y, outFrame); }

void TTextAnimButton::Draw() {
  if (visible == 0) return;
  // A selected button shows its over frame even when the cursor is away.
  plat::DrawImage(image, x, y, isOver != 0 || selected != 0 ? overFrame : outFrame);
  plat::SetFont(font);
  // The caption is centred using halved text sizes; with x 100, width 90 and a text 41 px wide, it
  // starts at 125 plus textOffsetX.
  const float left = x + width / 2 - static_cast<float>(plat::TextWidth(caption) / 2) + textOffsetX;
  const float top = y + height / 2 - static_cast<float>(plat::TextHeight() / 2) + textOffsetY;
  DrawShadowedText(caption, static_cast<int>(left), static_cast<int>(top), nullptr, 0, 255, 255,
                   255);
}

void TTextAnimButton::OnOver() { PlayUiSfx("przycisk"); }

// PollButton calls this on every poll while held, so the sound repeats during a long press.
void TTextAnimButton::OnClick() { PlayUiSfx("thumb"); }

// A button is returned even when loading fails, with a 0 size that the hit test can never match.
std::unique_ptr<TImageButton> CreateImageButton(const std::string& source, float x, float y, int id,
                                                int hoverEffect, int align) {
  auto b = std::make_unique<TImageButton>();
  if (source.empty()) {
    plat::Notify("Invalid object type");
  } else {
    // The path is taken under bundleDir, like every path in these factories.
    plat::ImageRef image = plat::LoadImage(bundleDir + source, plat::kAutoImageFlags);
    if (image) {
      TakeImage(*b, image);
    } else {
      plat::Notify("Can't load image: " + source);
    }
  }
  b->hoverEffect = hoverEffect;
  b->id = id;
  Place(*b, x, y, align);
  return b;
}

// The picture is stored as given and its full width is used as the button width, unlike the path
// versions of the strip buttons, which halve it.
std::unique_ptr<TImageButton> CreateImageButton(const plat::ImageRef& source, float x, float y,
                                                int id, int hoverEffect, int align) {
  auto b = std::make_unique<TImageButton>();
  TakeImage(*b, source);
  b->hoverEffect = hoverEffect;
  b->id = id;
  Place(*b, x, y, align);
  return b;
}

std::unique_ptr<TAnimButton> CreateAnimButton(const std::string& source, float x, float y, int id,
                                              int align) {
  auto b = std::make_unique<TAnimButton>();
  LoadAnimStrip(*b, source);
  b->id = id;
  Place(*b, x, y, align);
  return b;
}

std::unique_ptr<TAnimButton> CreateAnimButton(const plat::ImageRef& source, float x, float y,
                                              int id, int align) {
  auto b = std::make_unique<TAnimButton>();
  TakeImage(*b, source);
  b->id = id;
  Place(*b, x, y, align);
  return b;
}

std::unique_ptr<TTextAnimButton> CreateTextAnimButton(const std::string& source, float x, float y,
                                                      int id, const std::string& caption,
                                                      const plat::FontRef& font, int align,
                                                      float textOffsetY, float textOffsetX) {
  auto b = std::make_unique<TTextAnimButton>();
  LoadAnimStrip(*b, source);
  b->id = id;
  SetCaption(*b, caption, font, textOffsetY, textOffsetX);
  Place(*b, x, y, align);
  return b;
}

std::unique_ptr<TTextAnimButton> CreateTextAnimButton(const plat::ImageRef& source, float x,
                                                      float y, int id, const std::string& caption,
                                                      const plat::FontRef& font, int align,
                                                      float textOffsetY, float textOffsetX) {
  auto b = std::make_unique<TTextAnimButton>();
  TakeImage(*b, source);
  b->id = id;
  SetCaption(*b, caption, font, textOffsetY, textOffsetX);
  Place(*b, x, y, align);
  return b;
}
