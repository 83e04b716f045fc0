/*
 * Garden editing state and rules. mouseButtonStates turns modifiers and Space into right-button
 * states. StateCheck reads these once per frame and, by brush kind, places through CanDraw,
 * RemoveCollides and AddObject, drops the brush, or digs through RemoveObjects. Every overlap is a
 * pixel test of masks, between brushes and against the layout mask in bgManager. The latches and
 * removeTimer make a held button act once, or dig at a paced rate.
 */
#include "garden/garden.h"

#include <algorithm>
#include <cstdint>

#include "common/globals.h"
#include "garden/background.h"
#include "garden/garden_text.h"
#include "garden/palette.h"
#include "platform/input.h"
#include "sound/sound_engine.h"

TGarden* garden = nullptr;

// Holded means the button is down now; Pressed means it was hit since the last read.
int leftHolded = 0;
int rightHolded = 0;
int leftPressed = 0;
int rightPressed = 0;

namespace {

// Where a brush centred on the mouse has its top-left corner.
void PlacementPoint(const TBrush* b, std::int64_t& px, std::int64_t& py) {
  // Integer halving: a brush 31 wide under the mouse at x 100 has its left edge at 85.
  px = static_cast<std::int64_t>(plat::MouseX()) - b->Width() / 2;
  py = static_cast<std::int64_t>(plat::MouseY()) - b->Height() / 2;
}

// Pixel-exact overlap, with a cheap rectangle test first: most objects of a
// big garden lie far from the brush.
bool MasksOverlap(const plat::ImageRef& a, std::int64_t ax, std::int64_t ay,
                  const plat::ImageRef& b, std::int64_t bx, std::int64_t by) {
  // A null mask overlaps nothing, so an object whose brush lacks a mask never blocks and is never
  // pushed aside.
  if (!a || !b) return false;
  // Edges are half-open: a at x 0 and 10 wide does not meet b at x 10.
  if (ax >= bx + b->Width() || bx >= ax + a->Width()) return false;
  if (ay >= by + b->Height() || by >= ay + a->Height()) return false;
  return plat::ImagesCollide(a, static_cast<float>(ax), static_cast<float>(ay), 0, b,
                             static_cast<float>(bx), static_cast<float>(by), 0);
}

bool Overlaps(const TBrush* b, std::int64_t px, std::int64_t py, const TObject& o) {
  return o.brush && MasksOverlap(b->mask, px, py, o.brush->mask, o.x, o.y);
}

// Objects without a brush give kind 0, which matches no kind rule.
int Kind(const TObject& o) { return o.brush ? o.brush->kind : 0; }

}  // namespace

TGarden::TGarden() {
  cursorImage = plat::LoadImage(bundleDir + "gfx/coursors/kursor.png", plat::kNoImageFlags);
}

void mouseButtonStates() {
  leftHolded = plat::MouseDown(plat::kMouseLeft) ? 1 : 0;
  rightHolded = plat::MouseDown(plat::kMouseRight) ? 1 : 0;
  leftPressed = plat::MouseHit(plat::kMouseLeft) > 0 ? 1 : 0;
  rightPressed = plat::MouseHit(plat::kMouseRight) > 0 ? 1 : 0;
  // Space turns the left press into a right hold for this frame; it does not set rightPressed.
  if (plat::KeyHit(plat::kKeySpace) > 0) {
    rightHolded = 1;
    leftHolded = 0;
    leftPressed = 0;
  }
  static const int kModifiers[] = {plat::kKeyLControl, plat::kKeyLShift, plat::kKeyLAlt};
  for (int key : kModifiers) {
    if (plat::KeyDown(key) && leftHolded == 1) {
      rightHolded = 1;
      leftHolded = 0;
    }
  }
  for (int key : kModifiers) {
    if (plat::KeyDown(key) && leftPressed == 1) {
      rightPressed = 1;
      leftPressed = 0;
    }
  }
}

int PlayGardenSound(int id) {
  const char* name = nullptr;
  // Ids outside these ranges, such as 17 to 20 or 35 to 99, play nothing.
  if ((id >= 1 && id <= 4) || id == 100 || id == 101) {
    name = "krasnal";
  } else if (id == 5) {
    name = "fontanna1";
  } else if (id == 6) {
    name = "fontanna2";
  } else if (id == 7) {
    name = "fontanna3";
  } else if (id >= 8 && id <= 16) {
    name = "krzaczek";
  } else if (id >= 21 && id <= 30) {
    name = "kwiatek";
  } else if (id >= 31 && id <= 34) {
    name = "krzew";
  } else if (id >= 1000 && id <= 1999) {
    name = "droga";
  }
  if (name) soundEngine->PlaySfx(name);
  return 0;
}

int TGarden::StateCheck() {
  mouseButtonStates();
  // A latch clears only once its button is released, so a held button acts at most once where a
  // latch is checked.
  if (leftHolded == 0) leftLatch = 0;
  if (rightHolded == 0) rightLatch = 0;
  TBrush* b = palette->current;
  const int mx = plat::MouseX();
  const int my = plat::MouseY();

  if (leftHolded == 1 && b) {
    switch (b->kind) {
      case Path:
        // Whatever the tile pushes aside is cleared before the tile is placed; then the palette
        // may switch to the next tile of the ring.
        if (CanDraw(b) && leftLatch == 0) {
          RemoveCollides(b);
          AddObject(mx, my);
          palette->alternateBrush(b);
          leftLatch = 1;
          return 1;
        }
        break;
      case Flower:
        // There is no latch: a held button keeps placing flowers whenever palette->blink() allows
        // it.
        if (CanDraw(b) && palette->blink()) {
          AddObject(mx, my);
          return 1;
        }
        break;
      case Plant:
      case Figure:
        if (CanDraw(b) && leftLatch == 0) {
          AddObject(mx, my);
          leftLatch = 1;
          return 1;
        }
        break;
      case Fountain:
        // The latch is not checked, but it is set. The brush goes back to the shovel, so each
        // selection places one fountain.
        if (CanDraw(b)) {
          RemoveCollides(b);
          AddObject(mx, my);
          leftLatch = 1;
          palette->selectBrush(0);
          return 1;
        }
        break;
      default:
        break;
    }
  }
  // Setting the latch stops the same held right button from digging once the shovel is back.
  if (rightPressed == 1 && palette->current) {
    rightLatch = 1;
    palette->selectBrush(0);
    return 1;
  }
  // With the shovel, a held left or right button digs, unless the latch is still set from a
  // placement or a drop.
  if (!palette->current &&
      ((leftHolded == 1 && leftLatch == 0) || (rightHolded == 1 && rightLatch == 0))) {
    RemoveObjects(0);
    return 1;
  }
  return 0;
}

int TGarden::AddObject(int cx, int cy) {
  TBrush* b = palette->current;
  if (!b || !b->Usable()) return 0;
  PlayGardenSound(b->id);
  const TObject o = TObject::Create(cx, cy, b);
  // The list is always in depth order, so the stable sort of the appended
  // object is an insertion after the last one not greater than it.
  auto at = std::upper_bound(
      objects.begin(), objects.end(), o,
      [](const TObject& a, const TObject& e) { return TObject::CompareObjects(a, e) < 0; });
  // upper_bound inserts after the equal ones: with keys 1, 2, 2, 3, a new 2 goes to index 3.
  objects.insert(at, o);
  return 0;
}

int TGarden::RemoveObjects(int all) {
  if (all != 0) {
    objects.clear();
    return 0;
  }
  // Digging waits until removeTimer has counted 4 ticks since the last removal.
  if (removeTimer.Ticks() < 4) return 0;
  // A dig first removes only the first non-path object under the cursor, in list order. Path tiles
  // are dug only when no other object is there, and then all at once with one sound.
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    if (!it->IsPath() && it->CollideWithCursor()) {
      objects.erase(it);
      removeTimer.Reset();
      soundEngine->PlaySfx("usowanie");
      return 0;
    }
  }
  bool removed = false;
  for (auto it = objects.begin(); it != objects.end();) {
    if (it->IsPath() && it->CollideWithCursor()) {
      it = objects.erase(it);
      removeTimer.Reset();
      if (!removed) soundEngine->PlaySfx("usowanie");
      removed = true;
    } else {
      ++it;
    }
  }
  return 0;
}

int TGarden::RemoveCollides(const TBrush* b) {
  if (!b || !b->Usable()) return 0;
  std::int64_t px, py;
  PlacementPoint(b, px, py);
  std::erase_if(objects, [&](const TObject& o) {
    if (!Overlaps(b, px, py, o)) return false;
    const int k = Kind(o);
    // Paths and fountains are never pushed aside, and figures are not moved by a Path brush. So a
    // Path brush clears flowers and plants, while a Fountain brush also clears figures.
    if (k == Path || k == Fountain) return false;
    if (k == Figure && b->kind == Path) return false;
    return true;
  });
  return 0;
}

int TGarden::CanDraw(const TBrush* b) {
  if (!b || !b->Usable()) return 0;
  // A garden file opens with no more objects: one placed past them would
  // be saved, then lost when the garden is reopened and saved again.
  if (objects.size() >= kGardenFileMaxObjects) return 0;
  std::int64_t px, py;
  PlacementPoint(b, px, py);
  // The layout mask is at 0, 0: any of its pixels under the brush mask blocks the placement.
  if (MasksOverlap(b->mask, px, py, bgManager->mask, 0, 0)) return 0;
  // Path tiles may go over other objects; RemoveCollides clears what they push aside.
  if (b->kind == Path) return 1;
  for (const TObject& o : objects) {
    if (!Overlaps(b, px, py, o)) continue;
    const int k = Kind(o);
    // A fountain is blocked only by another fountain, and a figure may stand on paths; any other
    // overlap blocks.
    if (b->kind == Fountain && k != Fountain) continue;
    if (b->kind == Figure && k == Path) continue;
    return 0;
  }
  return 1;
}

int TGarden::DrawCoursor() {
  plat::SetBlend(plat::Blend::Alpha);
  const int mx = plat::MouseX();
  const int my = plat::MouseY();
  TBrush* b = palette->current;
  if (!b) {
    plat::SetAlpha(1.0f);
    if (cursorImage) {
      // The cursor picture is drawn a third of its width to the left of the mouse and a quarter of
      // its height above it.
      plat::DrawImage(cursorImage, static_cast<float>(mx - cursorImage->Width() / 3),
                      static_cast<float>(my - cursorImage->Height() / 4), 0);
    }
  } else {
    plat::SetAlpha(0.6f);
    // The brush preview is drawn translucent and turns red when CanDraw refuses the spot, so this
    // test runs every frame.
    if (CanDraw(b)) {
      plat::SetColor(255, 255, 255);
    } else {
      plat::SetColor(255, 0, 0);
    }
    std::int64_t px, py;
    PlacementPoint(b, px, py);
    if (b->image) plat::DrawImage(b->image, static_cast<float>(px), static_cast<float>(py), 0);
  }
  // Alpha and colour are restored for whatever draws next.
  plat::SetAlpha(1.0f);
  plat::SetColor(255, 255, 255);
  return 0;
}

int TGarden::DrawObjects() {
  for (const TObject& o : objects) {
    // Path tiles are painted first so that every other object lies over them.
    if (o.IsPath()) o.paintObject(0);
  }
  for (const TObject& o : objects) o.paintObject(1);
  for (const TObject& o : objects) {
    if (!o.IsPath()) o.paintObject(0);
  }
  return 0;
}
