// Strip buttons: cell 0 at rest, cell 1 under the mouse, optional cell 2 as
// an underlay. Hover is judged pixel by pixel on cell 1.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx.h"

class TButton {
 public:
  virtual ~TButton() = default;

  plat::ImageRef image;  // null when loading failed
  int x = 0;
  int y = 0;
  int over = 0;
  int visible = 0;
  int enabled = 1;
  int id = 0;  // 0 makes a click report -1
  int threeFrames = 0;

  // Loads bundleDir + path cut into w x h cells; the new button is hidden.
  static std::unique_ptr<TButton> Create(int x, int y, int w, int h, const std::string& path,
                                         int id, int threeFrames);
  // Once a frame: 0, or the id (-1 for id 0) while the left button is held
  // over it; a click flushes the mouse.
  virtual int Check();
  virtual void onClick();
  virtual void onMouseOver();
  virtual void Draw();
};
