#include "saves/user_name_box.h"

#include "platform/input.h"
#include "widgets/dialogs.h"

TUserNameBox::TUserNameBox() : menu(std::make_unique<TMainMenu>()) {
  menu->addSubMenu(460, 315, 68, 64, "gfx/buttons/ok.png", 1, 0);
}

void TUserNameBox::Draw(const plat::FontRef& f) {
  plat::SetFont(f);
  DrawTypedLine(x, y, textX, textY, text);
  menu->Draw();
}

int TUserNameBox::check() {
  int c = plat::GetChar();
  // The OK button wins over a character typed in the same frame.
  if (menu->Check() != 0) c = 13;
  // Letters and blanks: no digits in a player's name.
  return TypeIntoLine(text, c, maxLen, [](int ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == ' ';
  });
}
