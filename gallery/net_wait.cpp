#include "gallery/net_wait.h"

#include "platform/input.h"
#include "platform/system.h"

bool PlayerStopsWait() {
  plat::PollEvents();
  // Only looked at: the frame's pump stays the screen's.
  if (plat::AppTerminatePending()) {
    plat::AppTerminate();  // taken, as a screen takes it
    plat::EndProgram(0);
  }
  return plat::KeyHitPending(plat::kKeyEscape);
}
