// The saved-gardens manager: the listed gardens, the saves browser with its
// thumbnail grid, the preview, the delete question and the player-name
// prompt, and the name of the garden being edited.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/current_garden.h"
#include "platform/gfx.h"
#include "saves/save.h"
#include "widgets/thumb_frame.h"

class TSavesManager : public TCurrentGarden {
 public:
  std::vector<std::unique_ptr<TSave>> saves;  // in the folder's listing order
  int scrollRow = 0;                          // first visible grid row
  int maxScrollRow = 0;
  int left = 236;  // the grid
  int top = 150;
  int viewW = 0;  // set by Load
  int viewH = 0;
  int thumbW = 256;
  int thumbH = 192;
  int gapX = 40;
  int gapY = 40;
  int cols = 2;
  int rows = 2;           // visible
  int selected = 0;       // 1-based position in saves, 0 for none
  plat::FontRef font;     // names under the thumbnails
  plat::FontRef bigFont;  // prompts and the preview's caption
  int textSpace = 20;     // room for the name under a thumbnail
  plat::ImageRef onlineBadge;
  ThumbFrame frame;             // blue
  ThumbFrame selectedFrame;     // pink
  std::uint32_t lastClick = 0;  // clock of the click that last selected a thumbnail
  int dialogX = 165;
  int dialogY = 80;

  // Lists myDocsFolder + "/" + folder afresh: every "*.sav" entry becomes a
  // record in the next grid cell. A folder that can't be listed gives an
  // empty list.
  virtual void Load(const std::string& folder);
  // Every record at its cell shifted up by scroll, clipped to the grid.
  virtual void DrawThumbs(int scroll);
  // Takes a left-button press; one on a visible thumbnail selects it. 1 when
  // it was a second press on the selected one within 300 ms.
  virtual int CheckThumbs();
  // 1 while the mouse is strictly inside the grid.
  virtual int MouseInViewPort();
  // The saves browser over myDocsFolder + "/" + folder: the garden file to
  // open (relative to myDocsFolder, with currentName set to its name), or
  // "" when the player leaves without one.
  virtual std::string Run(const std::string& folder);
  // The yes/no question: 3 for yes, -3 for no. Deletes nothing itself.
  virtual int DeleteSave(const std::string& name);
  // Asks for the player's name until one other than "" and "undefined" is
  // confirmed, then stores it in userName and the options file. Always 0.
  virtual int GetUserName();
  // The full-screen preview of the selected garden, stepping through the
  // list: 1 to open the garden shown last (at selected), 0 to go back.
  virtual int StartGallery();
  // The send action's upload: 1 once the gallery has the garden.
  virtual int Upload(const TSave& save);

  // The gallery's upload, which sits a floor above; the shell hands it over
  // at start-up. Without one nothing is sent.
  using SendSaveFn = int (*)(const std::string& name, const std::string& author,
                             const std::string& path, const std::string& host,
                             const std::string& script, int port);
  SendSaveFn sendSave = nullptr;

  // The selected record, or null.
  TSave* Selected() const;
};

extern TSavesManager* savesMgr;

// Test seam: called with the screen and the number of each frame it draws
// (from 0 on each entry) just before the frame is presented.
enum class SavesScreen { Browser, DeleteQuestion, NamePrompt, Preview };
extern std::function<void(SavesScreen, int)> savesFrameHook;
