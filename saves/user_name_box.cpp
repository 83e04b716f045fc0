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
  if (c == 13) return text.empty() ? 1 : 0;
  if (c == 8) {
    if (!text.empty()) text.pop_back();
    return 1;
  }
  const bool accepted = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
  if (accepted && static_cast<int>(text.size()) < maxLen) text += static_cast<char>(c);
  return 1;
}
