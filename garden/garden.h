// The garden being edited: placed objects in depth order, the placement,
// overlap and removal rules, drawing, and the garden file.
#pragma once

#include <string>
#include <vector>

#include "garden/brush.h"
#include "garden/object.h"
#include "platform/gfx.h"
#include "platform/system.h"

class TGarden {
 public:
  // Path tiles first in the order added, then the rest by bottom edge,
  // equal ones in the order added.
  std::vector<TObject> objects;
  int leftLatch = 0;   // a held left button already placed something
  int rightLatch = 0;  // a held right button already dropped the brush
  plat::ImageRef cursorImage;
  plat::TickTimer removeTimer{10};  // paces the shovel

  TGarden();

  // One frame of garden input; 1 when it placed, dropped or dug.
  int StateCheck();
  // Places the current brush centred on (cx, cy), ignoring every rule.
  int AddObject(int cx, int cy);
  // all != 0 empties the garden; 0 is one shovel action at the mouse.
  int RemoveObjects(int all);
  // Takes away what brush b centred on the mouse pushes aside.
  int RemoveCollides(const TBrush* b);
  // 1 when b may be placed centred on the mouse, and the garden has room
  // for one more object (kGardenFileMaxObjects).
  int CanDraw(const TBrush* b);
  int DrawCoursor();
  int DrawObjects();
  // Thumbnail and garden file under base, or the next free "data/saveN".
  // 0 when the garden file was written; else 1, and saveFailure says why
  // (the files already there are left as they were).
  int SaveObjects(const std::string& name, const std::string& base);
  std::string saveFailure;
  // Replaces the garden with the garden file myDocsFolder + "/" + name;
  // every object of a known brush is kept, in n log n.
  int LoadObjects(const std::string& name);
};

extern TGarden* garden;

// Set only by mouseButtonStates.
extern int leftHolded;
extern int rightHolded;
extern int leftPressed;
extern int rightPressed;

// Mouse buttons, with modifiers and Space turning the left button into the
// right one.
void mouseButtonStates();
// The placement effect of a brush id; silent for ids without one.
int PlayGardenSound(int id);
