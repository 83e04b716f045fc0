// The gallery browser object: its frame, the thumbnail grid and the clicks
// on it.
#include "gallery/online_gallery.h"

#include "common/cursor.h"
#include "common/globals.h"
#include "common/shadowed_text.h"
#include "common/title_backdrop.h"
#include "gallery/gallery_net.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/sound_engine.h"
#include "widgets/dialogs.h"

TOnlineGallery* oGallery = nullptr;
std::function<void(int, int)> galleryFrameHook;
std::function<void(int)> galleryPreviewFrameHook;

namespace {

// Centred on x 450, by the width of the text in the current font.
void CentredText(const std::string& text, int y) {
  // With a null font the current one is used, so callers set it first; a text 200 pixels wide
  // starts at x 350.
  DrawShadowedText(text, 450 - plat::TextWidth(text) / 2, y, nullptr, 0, 255, 255, 255);
}

}  // namespace

TOnlineGallery::TOnlineGallery() : listUrl(ogHost + ogDown) {}

// Draws the whole browser frame back to front; the cursor only shows, and a connection error only
// reads, in frames that are not loading ones.
int TOnlineGallery::Draw(int loading) {
  plat::Cls();
  plat::SetAlpha(1);
  if (titleBackdrop) titleBackdrop->Rysuj(1);
  DrawDialogFrame(left - 70, top - 80, 40, 18);
  DrawThumbs();
  if (menu) menu->Draw();
  if (tabs) tabs->Draw(1.0f);
  DrawShadowedText("Page " + std::to_string(page) + " / " + std::to_string(pages), 870, 710, font,
                   0, 255, 255, 255);

  plat::SetFont(smallFont);
  // The range check keeps a selection past the current entries from being read.
  if (selected > 0 && selected <= static_cast<int>(entries.size())) {
    const TOnlineSave& e = *entries[selected - 1];
    DrawShadowedText("Author:", 860, 480, nullptr, 0, 255, 255, 255);
    DrawShadowedText(e.author, 860, 500, nullptr, 0, 255, 255, 255);
    DrawShadowedText("Date:", 860, 530, nullptr, 0, 255, 255, 255);
    DrawShadowedText(e.date, 860, 550, nullptr, 0, 255, 255, 255);
    DrawShadowedText("Rating: " + e.rating, 860, 580, nullptr, 0, 255, 255, 255);
    DrawShadowedText("Popularity: " + e.popularity, 860, 610, nullptr, 0, 255, 255, 255);
  }

  plat::SetFont(bigFont);
  if (loading != 0) {
    CentredText("Loading...", 300);
    plat::SetFont(smallFont);
    CentredText("Press ESC to cancel downloading", 385);
  } else {
    if (error != 0) CentredText("Connection Error :-(", 300);
    if (cursor) cursor->Draw();
  }

  // The hook gets the count before it rises, so the first frame after Enter is number 0.
  if (galleryFrameHook) galleryFrameHook(framesDrawn_, loading);
  ++framesDrawn_;
  plat::Flip();
  return 0;
}

int TOnlineGallery::DrawThumbs() {
  plat::SetFont(smallFont);
  const int W = thumbW, H = thumbH;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TOnlineSave& e = *entries[i];
    const int x = e.x, y = e.y;
    plat::DrawImage(e.image, x, y);
    // Fixed tile counts: the pieces fit a 192x144 cell.
    DrawThumbFrame(static_cast<int>(i) + 1 == selected ? selectedFrame : frame, x, y, W, H, 9, 6);
    // The name is centred 5 pixels under its thumbnail: at width 192 a name 80 pixels wide starts
    // at x + 56.
    DrawShadowedText(e.name, x + W / 2 - plat::TextWidth(e.name) / 2, y + H + 5, smallFont, 0, 255,
                     255, 255);
    // Without an id of our own no entry is ours.
    if (!playerId.empty() && e.ownerId == playerId) {
      // The badge sits 40 pixels in from the bottom-right corner: x + 152, y + 104 for a 192 x 144
      // cell.
      plat::DrawImage(ownBadge, x + W - 40, y + H - 40);
    }
  }
  return 0;
}

int TOnlineGallery::CheckThumbs() {
  // The press is taken once here; with no entry under it nothing changes and 0 comes back.
  if (plat::MouseHit(plat::kMouseLeft) == 0) return 0;
  const int mx = plat::MouseX(), my = plat::MouseY();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TOnlineSave& e = *entries[i];
    // Left and top edges are outside, right and bottom inside; the first entry hit takes the
    // press.
    if (!(e.x < mx && mx <= e.x + thumbW && e.y < my && my <= e.y + thumbH)) continue;
    soundEngine->PlaySfx("thumb");
    const int position = static_cast<int>(i) + 1;
    const std::uint32_t now = plat::Millisecs();
    // A second press on the selected thumbnail within 300 ms completes a double click: presses at
    // 1000 and 1250 give 1, while one at 1400 only selects again. A double click leaves lastClick
    // as it was.
    if (position == selected && lastClick != 0 && plat::ElapsedMs(now, lastClick) < 300) {
      return 1;
    }
    selected = position;
    lastClick = now;
    return 0;
  }
  return 0;
}
