// The box in which the player names a garden before it is saved.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx.h"
#include "widgets/main_menu.h"

class TSaveAsBox {
 public:
  TSaveAsBox();
  virtual ~TSaveAsBox() = default;

  virtual void Draw();
  // 1 while typing goes on, 0 once a non-empty name was confirmed.
  virtual int check();

  plat::FontRef font;
  std::unique_ptr<TMainMenu> menu;
  int textX = 485;
  int textY = 250;
  std::string text;
  int x = 200;
  int y = 200;
  int maxLen = 20;
};

extern TSaveAsBox* saveAsBox;
