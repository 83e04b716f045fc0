/*
 * Loads the pointer picture once and draws it at the mouse on each call, its hot spot offset by
 * the handle.
 */
#include "common/cursor.h"

#include "common/globals.h"
#include "platform/input.h"
#include "platform/system.h"

TCursor* cursor = nullptr;

TCursor::TCursor() {
  image = plat::LoadImage(bundleDir + "gfx/coursors/kursorMain.png", plat::kMasked);
  if (!image) {
    plat::Notify("Nie mozna zaladowac kursora");
    return;
  }
  image->SetHandle(22, 8);
}

void TCursor::Draw() {
  plat::DrawImage(image, static_cast<float>(plat::MouseX()), static_cast<float>(plat::MouseY()));
}
