// The online gallery browser: pages of shared gardens as a grid of
// thumbnails in five sort orders, their download and a preview with a vote.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gallery/online_save.h"
#include "garden/editor.h"
#include "platform/gfx.h"
#include "widgets/kvl_menu.h"
#include "widgets/main_menu.h"
#include "widgets/thumb_frame.h"

class TOnlineGallery {
 public:
  TOnlineGallery();
  virtual ~TOnlineGallery() = default;
  TOnlineGallery(const TOnlineGallery&) = delete;
  TOnlineGallery& operator=(const TOnlineGallery&) = delete;

  std::vector<std::unique_ptr<TOnlineSave>> entries;  // the current page, in answer order
  int left = 120;
  int top = 60;
  int thumbW = 192;
  int thumbH = 144;
  int textSpace = 20;
  int gapX = 40;
  int gapY = 40;
  int cols = 3;
  int rows = 3;
  int selected = 0;  // 1-based into entries; 0 none
  plat::FontRef font;
  plat::FontRef smallFont;
  plat::FontRef bigFont;
  std::string listUrl;  // ogHost + ogDown, joined once
  int page = 1;
  int pages = 0;
  std::string sort = "date";
  std::string rated = "1";
  ThumbFrame frame;          // blue
  ThumbFrame selectedFrame;  // pink
  plat::ImageRef ownBadge;
  std::unique_ptr<TMainMenu> menu;  // next 1, prev 2, load 3, cancel 4, view 5
  std::unique_ptr<TKVLMenu> tabs;
  int error = 0;
  std::string csum;
  std::string playerId;         // from the settings store, at each visit
  std::uint32_t lastClick = 0;  // clock at the last single press on a thumbnail

  // Requests that page and rebuilds the entries; 1 done, 0 failed.
  virtual int Update(std::int64_t pageNumber);
  // One whole frame, presented; loading != 0 for the frame of a page load.
  virtual int Draw(int loading);
  virtual int DrawThumbs();
  // 1 when this press completes a double click on a thumbnail.
  virtual int CheckThumbs();
  // The browser until the player leaves: "data/temp" for a downloaded
  // garden to open, else the empty string. The argument is not read.
  virtual std::string Run(const std::string& unused);
  // The preview of the downloaded garden with its vote: 1 to open it.
  virtual int StartGallery(const std::string& author, const std::string& name,
                           const std::string& gardenId);

 private:
  void Enter();
  void Leave();
  // Ping and download, then store the selected garden; false when it
  // brought nothing (Esc gives it up).
  bool FetchSelected(bool deleteFirst);

  int framesDrawn_ = 0;  // this visit's, for the test seam
};

extern TOnlineGallery* oGallery;

// Test seams: called with each frame's number (from 0) just before it is
// presented; the browser's with its loading flag.
extern std::function<void(int frame, int loading)> galleryFrameHook;
extern std::function<void(int frame)> galleryPreviewFrameHook;
