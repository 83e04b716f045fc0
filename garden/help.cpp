/*
 * Builds and draws the editor's help box. The constructor places the frame 60 px left of and 65 px
 * above the text origin. It picks the lines and their draw order for the edition and loads the
 * font once. Draw only selects that font and draws the frame, then each line in order_ in shadowed
 * white.
 */
#include "garden/help.h"

#include "common/edition.h"
#include "common/globals.h"
#include "common/shadowed_text.h"
#include "widgets/dialogs.h"

THelp* help = nullptr;

THelp::THelp() : textX(240), textY(230) {
  frameX = textX - 60;
  frameY = textY - 65;
  if (gEdition == Edition::Alt) {
    lines = {
        "Use left mouse button to select icons on the right.",
        "Then you will be able to select plants or objects",
        "that will appear on the left side of the garden.",
        "Use right mouse button or control-click to show SHOVEL CURSOR.",
        "To REMOVE plant or object from the garden place shovel",
        "cursor over it and press the RIGHT MOUSE BUTTON ",
    };
    // Lines are drawn in index order, with gaps of 25 or 50 px between groups.
    order_ = {{0, 0}, {1, 25}, {2, 50}, {3, 100}, {4, 150}, {5, 175}};
  } else {
    lines = {
        "Use left mouse button to select icons on the right.",
        "Then you will be able to select plants or objects",
        "that will appear on the left side of the garden.",
        "Click on SHOVEL icon or use Right Mouse button to",
        "To REMOVE plant or object from the garden place shovel",
        "cursor over it and click mouse button.",
        "show SHOVEL CURSOR.",
    };
    // The shovel sentence continues in line 6, so it is drawn fifth.
    order_ = {{0, -5}, {1, 20}, {2, 45}, {3, 90}, {6, 115}, {4, 155}, {5, 180}};
  }
  font = plat::LoadFont(bundleDir + "gfx/fonts/comic.ttf", 20, true);
}

void THelp::Draw() {
  DrawDialogFrame(frameX, frameY, 32, 6);
  plat::SetFont(font);
  for (const Placement& p : order_) {
    // Every index in order_ must fall inside lines: here up to 5 or 6, depending on the edition.
    DrawShadowedText(lines[p.index], textX, textY + p.dy, nullptr, 0, 255, 255, 255);
  }
}
