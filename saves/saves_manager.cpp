/*
 * Lists the saved gardens as grid records and handles the grid's drawing and hit testing for the
 * browser's frame loop. Load places each record at its unscrolled cell and sets the view size and
 * the scroll limit. DrawThumbs draws those cells shifted by the glide offset, while CheckThumbs
 * tests them at the resting offset of scrollRow. Selection is a 1-based index into saves, so 0 or
 * any index past the list means none.
 */
#include "saves/saves_manager.h"

#include <iostream>

#include "common/globals.h"
#include "common/shadowed_text.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/sound_engine.h"

TSavesManager* savesMgr = nullptr;
std::function<void(SavesScreen, int)> savesFrameHook;

namespace {

constexpr std::uint32_t kDoubleClickMs = 300;

// The text after the last ".", empty without one.
std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

TSave* TSavesManager::Selected() const {
  if (selected < 1 || selected > static_cast<int>(saves.size())) return nullptr;
  return saves[selected - 1].get();
}

void TSavesManager::Load(const std::string& folder) {
  saves.clear();
  const std::string where = myDocsFolder + "/" + folder;
  const auto entries = plat::ReadDir(where);
  // A folder that can't be listed shows as an empty one rather than
  // ending the game.
  if (!entries) std::cerr << "Could not list the saved gardens in " << where << "\n";
  int n = 0;
  for (const std::string& entry : entries.value_or(std::vector<std::string>())) {
    if (Extension(entry) != "sav") continue;
    // Cells fill row by row. With 2 columns the fourth garden (n = 3) goes to column 1, row 1, at
    // x = 236 + 296 and y = 150 + 252.
    const int x = left + (thumbW + gapX) * (n % cols);
    const int y = top + (thumbH + gapY + textSpace) * (n / cols);
    saves.push_back(TSave::Add(folder + "/" + entry, x, y));
    ++n;
  }
  viewW = cols * thumbW + (cols - 1) * gapX;
  viewH = rows * (thumbH + textSpace) + (rows - 1) * gapY;
  // Rounds the count up to an even number so a half-filled last row counts. With 2 columns and 2
  // visible rows, 5 gardens give 6 / 2 - 2 = 1 row of scroll.
  if (n % 2 != 0) ++n;
  maxScrollRow = n / cols - rows;
  if (maxScrollRow < 0) maxScrollRow = 0;
}

void TSavesManager::DrawThumbs(int scroll) {
  plat::SetViewport(215, 125, 594, 513);
  for (size_t i = 0; i < saves.size(); ++i) {
    const TSave& s = *saves[i];
    const int sy = s.y - scroll;
    plat::DrawImage(s.image, s.x, sy);
    const bool isSelected = static_cast<int>(i) + 1 == selected;
    DrawThumbFrame(isSelected ? selectedFrame : frame, s.x, sy, thumbW, thumbH, 13, 9);
    // A font that failed to load leaves the current one in use.
    if (font) plat::SetFont(font);
    const int w = plat::TextWidth(s.name);
    DrawShadowedText(s.name, s.x + thumbW / 2 - w / 2, sy + thumbH + 5, nullptr, 0, 255, 255, 255);
    if (s.online != 0) plat::DrawImage(onlineBadge, s.x + thumbW - 55, sy + thumbH - 55);
  }
  plat::SetViewport(0, 0, plat::kScreenWidth, plat::kScreenHeight);
}

int TSavesManager::CheckThumbs() {
  if (plat::MouseHit(plat::kMouseLeft) == 0) return 0;
  const int count = static_cast<int>(saves.size());
  const int first = cols * scrollRow;
  int last = cols * (scrollRow + rows) - 1;
  if (last > count - 1) last = count - 1;
  // Hit testing uses the resting offset of scrollRow, not the glide's, and covers only the rows in
  // view.
  const int off = (thumbH + gapY + textSpace) * scrollRow;
  const int mx = plat::MouseX();
  const int my = plat::MouseY();
  for (int p = first; p <= last; ++p) {
    const TSave& s = *saves[p];
    const bool hit = s.x < mx && mx <= s.x + thumbW && s.y - off < my && my <= s.y + thumbH - off;
    if (!hit) continue;
    if (soundEngine) soundEngine->PlaySfx("thumb");
    const std::uint32_t now = plat::Millisecs();
    // The unsigned difference keeps the 300 ms test right across the clock's wrap. A press on
    // another thumbnail only selects it and restarts the timing.
    if (selected == p + 1 && lastClick != 0 && now - lastClick < kDoubleClickMs) return 1;
    selected = p + 1;
    lastClick = now;
    return 0;
  }
  return 0;
}

int TSavesManager::MouseInViewPort() {
  const int mx = plat::MouseX();
  const int my = plat::MouseY();
  return left < mx && mx < left + viewW && top < my && my < top + viewH ? 1 : 0;
}
