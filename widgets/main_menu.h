// Icon menus: submenus of strip buttons. A head with id 0 opens its group of
// items; any other head is a plain button.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "widgets/button.h"

class TSubMenu {
 public:
  virtual ~TSubMenu() = default;

  std::vector<std::unique_ptr<TButton>> items;  // hidden when added
  std::unique_ptr<TButton> head;                // visible from creation

  static std::unique_ptr<TSubMenu> Create(int x, int y, int w, int h, const std::string& path,
                                          int id, int threeFrames);
  virtual void AddButton(int x, int y, int w, int h, const std::string& path, int id,
                         int threeFrames);
  virtual int Check();
  virtual int CheckButtons();
  virtual void HideButtons();
  virtual void ShowButtons();
  virtual void Draw();
};

class TMainMenu {
 public:
  virtual ~TMainMenu() = default;

  std::vector<std::unique_ptr<TSubMenu>> submenus;

  virtual void addSubMenu(int x, int y, int w, int h, const std::string& path, int id,
                          int threeFrames);
  // Adds to the submenu added last; does nothing on an empty menu.
  virtual void addSubMenuItem(int x, int y, int w, int h, const std::string& path, int id,
                              int threeFrames);
  virtual void SubMenuActivity(int id, int enabled);
  // A negative result closes every submenu and opens the one that gave it.
  virtual int Check();
  virtual void hideAllSubmenuButtons();
  virtual void Draw();
};

extern TMainMenu* paletteMenu;
extern TMainMenu* gardenMenu;
