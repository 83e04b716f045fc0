// A list of widget buttons drawn under one alpha and polled in order.
#pragma once

#include <memory>
#include <vector>

#include "widgets/kvl_button.h"

class TKVLMenu {
 public:
  virtual ~TKVLMenu() = default;

  std::vector<std::unique_ptr<TKVLButton>> items;
  int enabled = 1;  // State reports nothing while 0
  int visible = 1;  // Draw and State do nothing while 0

  virtual void AddItem(std::unique_ptr<TKVLButton> button);
  // The first button with that id, or null.
  virtual TKVLButton* GetItem(int id);
  // Leaves the alpha at 1 afterwards.
  virtual void Draw(float alpha);
  // The first non-zero State; later buttons aren't polled that frame.
  virtual int State();
  virtual void RestrictOverItem(int id);
};
