// A message in the dialog frame with an OK button, drawn by the game itself:
// system message boxes are refused in full screen.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx.h"

class TNoticeDialog {
 public:
  // Loads the OK button and the font; lines[0] is the headline.
  explicit TNoticeDialog(std::vector<std::string> lines);
  virtual ~TNoticeDialog() = default;

  virtual void Draw();
  // 1 once the left button is held over OK (the press is flushed).
  virtual int Check();

  std::vector<std::string> lines;
  plat::ImageRef okImage;
  plat::FontRef headFont;
  plat::FontRef font;
  int left = 200;
  int top = 200;
  int okX = 460;
  int okY = 315;
  int okOver = 0;
};
