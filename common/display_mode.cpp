/*
 * Opens the display in a window or full screen and records which. Full screen takes its depth from
 * the listed modes through FullScreenDepth. RunGraphics records the mode in whatScreenMode only in
 * the edition that keeps it, and switchToWindowed reopens the display in a window through
 * RunGraphics.
 */
#include "common/display_mode.h"

#include "common/edition.h"
#include "platform/system.h"

plat::DisplayHandle graph = 0;
int whatScreenMode = 0;

int FullScreenDepth(const std::vector<plat::DisplayMode>& modes) {
  // The 800x600 probe only tells whether the depth is available.
  for (int depth = 16; depth > 0; depth -= 8) {
    for (const auto& mode : modes) {
      if (mode.width == 800 && mode.height == 600 && mode.depth == depth) return depth;
    }
  }
  return 0;
}

namespace {

// Without a display the game would run on unseen and unheard.
void OpenOrEnd(int depth) {
  graph = plat::OpenDisplay(plat::kScreenWidth, plat::kScreenHeight, depth, 60);
  if (graph == 0)
    plat::RuntimeError("Floravia: cannot open the display (" + plat::DisplayError() + ")");
}

}  // namespace

void RunGraphics(int fullScreen, int closeFirst) {
  const bool keepsMode = gEdition == Edition::Floravia;
  if (closeFirst != 0) plat::CloseDisplay(graph);
  if (fullScreen == 0) {
    if (keepsMode) whatScreenMode = 0;
    OpenOrEnd(0);
    return;
  }
  const int depth = FullScreenDepth(plat::ListDisplayModes());
  OpenOrEnd(depth);
  // A depth of 0, when no 800x600 mode is listed, opens a window and records 0.
  if (keepsMode) whatScreenMode = depth != 0 ? 1 : 0;
}

void switchToWindowed() {
  if (whatScreenMode == 0) return;
  whatScreenMode = 0;
  RunGraphics(0, 1);
}
