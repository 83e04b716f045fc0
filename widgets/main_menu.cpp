/*
 * Builds icon menus out of TButton groups. A TMainMenu holds submenus in order, and each submenu
 * has a head plus a list of items, which are used only when the head's id is 0. Check polls heads
 * in order, with an id-0 head's items polled after it, and returns the first non-zero result. Draw
 * follows the same order.
 */
#include "widgets/main_menu.h"

#include "platform/system.h"

TMainMenu* paletteMenu = nullptr;
TMainMenu* gardenMenu = nullptr;

std::unique_ptr<TSubMenu> TSubMenu::Create(int x, int y, int w, int h, const std::string& path,
                                           int id, int threeFrames) {
  auto sub = std::make_unique<TSubMenu>();
  sub->head = TButton::Create(x, y, w, h, path, id, threeFrames);
  sub->head->visible = 1;
  return sub;
}

void TSubMenu::AddButton(int x, int y, int w, int h, const std::string& path, int id,
                         int threeFrames) {
  // Items are refused for a head with a non-zero id, since Check and Draw never reach them.
  if (head->id != 0) {
    plat::Notify("Nie mozna dodawac Buttonow do SubMenu ze zdefiniowanym ID");
    return;
  }
  items.push_back(TButton::Create(x, y, w, h, path, id, threeFrames));
}

int TSubMenu::Check() {
  const int r = head->Check();
  if (r != 0) return r;
  // The items are polled only when the head itself gave 0.
  if (head->id == 0) return CheckButtons();
  return 0;
}

int TSubMenu::CheckButtons() {
  for (const auto& item : items) {
    const int r = item->Check();
    if (r != 0) return r;
  }
  return 0;
}

void TSubMenu::HideButtons() {
  for (const auto& item : items) item->visible = 0;
}

void TSubMenu::ShowButtons() {
  for (const auto& item : items) item->visible = 1;
}

void TSubMenu::Draw() {
  head->Draw();
  if (head->id != 0) return;
  for (const auto& item : items) item->Draw();
}

void TMainMenu::addSubMenu(int x, int y, int w, int h, const std::string& path, int id,
                           int threeFrames) {
  submenus.push_back(TSubMenu::Create(x, y, w, h, path, id, threeFrames));
}

void TMainMenu::addSubMenuItem(int x, int y, int w, int h, const std::string& path, int id,
                               int threeFrames) {
  if (submenus.empty()) return;
  // Items always go to the submenu added last, so each item must be added right after its submenu.
  submenus.back()->AddButton(x, y, w, h, path, id, threeFrames);
}

void TMainMenu::SubMenuActivity(int id, int enabled) {
  // Both id 0 and an id no head has reach the notice; a match changes the head's enabled state and
  // clears its over flag.
  if (id != 0) {
    for (const auto& sub : submenus) {
      if (sub->head->id == id) {
        sub->head->enabled = enabled;
        sub->head->over = 0;
        return;
      }
    }
  }
  plat::Notify("Bad submenu ID");
}

int TMainMenu::Check() {
  for (const auto& sub : submenus) {
    const int r = sub->Check();
    if (r < 0) {
      // All items are hidden first and only then are this submenu's items shown, so exactly one
      // group stays open.
      hideAllSubmenuButtons();
      sub->ShowButtons();
    }
    if (r != 0) return r;
  }
  return 0;
}

void TMainMenu::hideAllSubmenuButtons() {
  for (const auto& sub : submenus) sub->HideButtons();
}

void TMainMenu::Draw() {
  for (const auto& sub : submenus) sub->Draw();
}
