// The editor's help overlay: a framed box of instructions over the garden.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx.h"

class THelp {
 public:
  THelp();
  virtual ~THelp() = default;

  virtual void Draw();

  int textX;
  int textY;
  int frameX;
  int frameY;
  std::vector<std::string> lines;
  plat::FontRef font;

 private:
  // Lines are not drawn in index order: (index, offset from textY).
  struct Placement {
    int index;
    int dy;
  };
  std::vector<Placement> order_;
};

extern THelp* help;
