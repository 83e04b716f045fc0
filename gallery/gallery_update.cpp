// Loading one page of the gallery into the browser.
#include <optional>

#include "gallery/gallery_net.h"
#include "gallery/net_wait.h"
#include "gallery/online_gallery.h"
#include "platform/input.h"
#include "platform/net.h"

namespace {

bool EscHit() {
  plat::PollEvents();  // take in what the window system holds
  return plat::KeyHit(plat::kKeyEscape) > 0;
}

}  // namespace

int TOnlineGallery::Update(std::int64_t pageNumber) {
  plat::HttpLines answer;
  const std::string address = PageRequestAddress(listUrl, pageNumber, sort, rated, csum);
  // An error page is no page list: its first line would read as 0 pages
  // and show an empty gallery instead of the connection error.
  const auto isErrorStatus = [&] { return answer.Status() != 0 && answer.Status() / 100 != 2; };
  // Esc gives up the request and the page as a failed one; the browser's
  // own Esc test then leaves.
  if (!SendableAddress(address) || !answer.Open(address, PlayerStopsWait) || isErrorStatus()) {
    error = 1;
    return 0;
  }
  // The count line; an answer that ends here reads as 0 pages.
  const std::optional<std::string> count = answer.ReadLine(PlayerStopsWait);
  if (!count && (answer.Failed() || answer.Stopped())) {
    error = 1;
    return 0;
  }
  pages = PageCountOf(count.value_or(""));

  if (pages == 0) {
    entries.clear();
    page = 0;
    if (menu) {
      menu->SubMenuActivity(2, 0);
      menu->SubMenuActivity(1, 0);
    }
    selected = 0;
    error = 0;
    return 1;
  }
  if (pageNumber > pages || pageNumber < 1) return 1;

  page = static_cast<int>(pageNumber);
  if (menu) {
    menu->SubMenuActivity(2, page > 1 ? 1 : 0);
    menu->SubMenuActivity(1, page != pages ? 1 : 0);
  }
  selected = 0;
  entries.clear();

  // A page keeps no more entries than the grid has cells: a row past them
  // would lie under the buttons, and a click on one would select its entry.
  // The answer is read only until the last cell is taken; the entries past
  // it are neither kept nor their thumbnails fetched.
  const int cells = cols * rows;
  int slot = 0;
  while (slot < cells) {
    // The end of the answer is seen before Esc is; Esc also ends a wait
    // for a line that is slow to come, and is taken: the entries so far
    // stay.
    const std::optional<std::string> line = answer.ReadLine(PlayerStopsWait);
    if (!line) {
      if (answer.Stopped()) {
        plat::KeyHit(plat::kKeyEscape);
        break;
      }
      if (answer.Failed()) {
        error = 1;
        return 0;
      }
      break;
    }
    if (EscHit()) break;
    const auto piece = EntryPieces(*line);
    if (!piece) continue;  // no entry, no cell
    const int x = left + (thumbW + gapX) * (slot % cols);
    const int y = top + (thumbH + gapY + textSpace) * (slot / cols);
    const auto& p = *piece;
    std::unique_ptr<TOnlineSave> entry =
        TOnlineSave::Add(x, y, thumbW, thumbH, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    if (!entry) {
      error = 1;
      return 0;
    }
    entries.push_back(std::move(entry));
    ++slot;
    Draw(1);
  }
  plat::FlushMouse();
  error = 0;
  return 1;
}
