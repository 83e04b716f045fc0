// The one-line box in which the player types the name that goes with the
// gardens sent to the online gallery: letters and blanks, Backspace, and
// Return or OK to confirm. It can't be cancelled.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx.h"
#include "widgets/main_menu.h"

class TUserNameBox {
 public:
  TUserNameBox();
  virtual ~TUserNameBox() = default;

  // The frame, the text centred on textX with its "_" cursor, and OK; in f.
  virtual void Draw(const plat::FontRef& f);
  // One typed character or the OK button: 0 once a non-empty text is
  // confirmed, else 1.
  virtual int check();

  plat::FontRef font;  // unused: Draw takes the font
  std::unique_ptr<TMainMenu> menu;
  int textX = 485;
  int textY = 250;
  std::string text;
  int x = 200;
  int y = 200;
  int maxLen = 20;  // typing stops here; a longer preset text stays whole
};
