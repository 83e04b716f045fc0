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
  if (c == 13) return text.empty() ? 1 : 0;
  if (c == 8) {
    if (!text.empty()) text.pop_back();
    return 1;
  }
  const bool accepted =
      (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
  if (accepted && static_cast<int>(text.size()) < maxLen) text += static_cast<char>(c);
  return 1;
}
