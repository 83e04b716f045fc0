// The saved-gardens manager: grid layout of the saves browser and the name
// of the garden being edited.
#pragma once

#include <string>

#include "common/current_garden.h"

class TSavesManager : public TCurrentGarden {
 public:
  int scrollRow = 0;
  int maxScrollRow = 0;
  int left = 236;
  int top = 150;
  int viewW = 0;
  int viewH = 0;
  int thumbW = 256;
  int thumbH = 192;
  int gapX = 40;
  int gapY = 40;
  int cols = 2;
  int rows = 2;
  int selected = 0;
  int textSpace = 20;
  int lastClick = 0;
  int dialogX = 165;
  int dialogY = 80;
};

extern TSavesManager* savesMgr;
