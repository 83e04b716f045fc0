/*
 * The name-entry box. Its constructor adds the OK button and loads a 30-point font. Each check
 * call takes at most one typed character and passes it to TypeIntoLine, which edits text up to
 * maxLen.
 */
#include "garden/save_as_box.h"

#include "common/globals.h"
#include "platform/input.h"
#include "widgets/dialogs.h"

TSaveAsBox* saveAsBox = nullptr;

TSaveAsBox::TSaveAsBox() : menu(std::make_unique<TMainMenu>()) {
  menu->addSubMenu(460, 315, 68, 64, "gfx/buttons/ok.png", 1, 0);
  font = plat::LoadFont(bundleDir + "gfx/fonts/comic.ttf", 30, true);
}

void TSaveAsBox::Draw() {
  plat::SetFont(font);
  DrawTypedLine(x, y, textX, textY, text);
  menu->Draw();
}

int TSaveAsBox::check() {
  int c = plat::GetChar();
  // The OK button wins over a character typed in the same frame.
  if (menu->Check() != 0) c = 13;
  // Only ASCII letters, digits and spaces pass this filter, so the name holds nothing else.
  return TypeIntoLine(text, c, maxLen, [](int ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == ' ';
  });
}
