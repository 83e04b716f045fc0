// Yes/no (and cancel) question dialogs inside the nine-piece dialog frame.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx.h"

// Pieces: lg, gora, pg, prawo, pd, dol, ld, lewo, srodek.
using DialogFrames = std::array<plat::ImageRef, 9>;

// The frame with its outer pieces from (left, top + 20): t top edge tiles
// and l left edge tiles, drawn from dialogList's pieces.
void DrawDialogFrame(int left, int top, int t, int l);
void DrawDialogFrame(const DialogFrames& frames, int left, int top, int t, int l);
// A one-line text box, as the save-as and player-name boxes show it: the
// frame at (left, top), then text centred on textX with a "_" after it, in
// white over black copies one pixel down-right and up-left, in the current
// font. Leaves the colour white.
void DrawTypedLine(int left, int top, int textX, int textY, const std::string& text);
// One typed character c into such a line: Return (13) confirms, Backspace
// (8) takes the last character off, and a character `accepts` is appended
// while the text is shorter than maxLen (a longer preset text stays whole).
// 0 once a non-empty text is confirmed, else 1.
int TypeIntoLine(std::string& text, int c, int maxLen, bool (*accepts)(int c));

class TDialog {
 public:
  virtual ~TDialog() = default;

  plat::ImageRef textImage;
  int id = 0;
  int hasCancel = 0;
  int left = 0;
  int top = 0;
  int yesX = 0, yesY = 0, yesOver = 0;
  int noX = 0, noY = 0, noOver = 0;
  int cancelX = 0, cancelY = 0, cancelOver = 0;
  int hasImage = 0;

  // An empty path means no text picture.
  static std::unique_ptr<TDialog> Create(const std::string& path, int id, int hasCancel);
  virtual void Draw(const DialogFrames& frames, const plat::ImageRef& yesImage,
                    const plat::ImageRef& noImage, const plat::ImageRef& cancelImage);
  // 1 while the left button is held over one of the buttons.
  virtual int Check(const plat::ImageRef& yesImage, const plat::ImageRef& noImage,
                    const plat::ImageRef& cancelImage);
};

class TDialogsList {
 public:
  TDialogsList();  // loads the shared pictures
  virtual ~TDialogsList() = default;

  DialogFrames frames;
  plat::ImageRef yesImage;
  plat::ImageRef noImage;
  plat::ImageRef cancelImage;
  std::vector<std::unique_ptr<TDialog>> dialogs;
  TDialog* current = nullptr;

  virtual void AddDialog(const std::string& path, int id, int hasCancel);
  // 0 closes; an id no dialog has changes nothing.
  virtual void ShowDialog(int id);
  // The answer: id for yes, -id for no, 0 for cancel or no answer yet (a
  // cancel leaves current null). An answer closes the dialog.
  virtual int Check();
  virtual void Draw();
};

extern TDialogsList* dialogList;
