/*
 * Owns buttons in insertion order, draws all of them under one alpha, returns the first non-zero
 * poll, and marks selected buttons by id.
 */
#include "widgets/kvl_menu.h"

void TKVLMenu::AddItem(std::unique_ptr<TKVLButton> button) { items.push_back(std::move(button)); }

TKVLButton* TKVLMenu::GetItem(int id) {
  for (const auto& b : items) {
    if (b->id == id) return b.get();
  }
  return nullptr;
}

void TKVLMenu::Draw(float alpha) {
  if (visible == 0) return;
  plat::SetAlpha(alpha);
  for (const auto& b : items) b->Draw();
  plat::SetAlpha(1);
}

int TKVLMenu::State() {
  if (visible == 0 || enabled == 0) return 0;
  for (const auto& b : items) {
    const int r = b->State();
    if (r != 0) return r;
  }
  return 0;
}

void TKVLMenu::RestrictOverItem(int id) {
  // Every button with the id is selected and all others are cleared; an unused id clears all of
  // them.
  for (const auto& b : items) b->selected = b->id == id ? 1 : 0;
}
