/*
 * Draws the nine-piece dialog frame and a one-line text box, edits typed text, and runs
 * yes/no/cancel question dialogs. TDialogsList loads the frame pieces and three two-frame button
 * strips once, owns every TDialog, and points current at the one on show. Draw and Check act only
 * on current, so nothing answers until ShowDialog has picked a dialog. On each Check, every
 * button's over flag is updated and the entry sound plays. Once the left button is down over a
 * button, the list returns the answer, clears current and flushes the mouse.
 */
#include "widgets/dialogs.h"

#include "common/globals.h"
#include "platform/input.h"
#include "sound/sound_engine.h"
#include "widgets/collide.h"

// While this is null, the four-argument DrawDialogFrame draws nothing.
TDialogsList* dialogList = nullptr;

namespace {

// The index of each name is the frames[] slot that DrawDialogFrame draws it from.
const char* const kPieceNames[9] = {"lg",  "gora", "pg",   "prawo", "pd",
                                    "dol", "ld",   "lewo", "srodek"};

// Updates one button's over flag; entering plays the click sound.
void CheckButton(const plat::ImageRef& image, int bx, int by, bool counts, int& over) {
  // When counts is false, as for a dialog without cancel, the hit is forced off, so that button's
  // over flag stays 0.
  const bool hit =
      counts && CursorBoxHitsImage(image, 1, bx, by, plat::MouseX(), plat::MouseY(), 5, 5);
  if (!hit) {
    over = 0;
    return;
  }
  // The sound plays only on the change from 0 to 1, not on every call while the cursor stays over
  // the button.
  if (over == 0 && soundEngine) soundEngine->PlaySfx("przycisk");
  over = 1;
}

}  // namespace

void DrawDialogFrame(int left, int top, int t, int l) {
  if (dialogList) DrawDialogFrame(dialogList->frames, left, top, t, l);
}

void DrawDialogFrame(const DialogFrames& frames, int left, int top, int t, int l) {
  // With the usual t = 28 and l = 2: right = left + 512 and bottom = top + 148.
  const int right = left + 64 + 16 * t;
  const int bottom = top + 84 + 32 * l;
  plat::DrawImage(frames[0], left, top + 20);
  plat::DrawImage(frames[2], right, top + 20);
  plat::DrawImage(frames[6], left, bottom);
  plat::DrawImage(frames[4], right, bottom);
  // t top tiles of 16 px start at left + 64 and end exactly at right.
  for (int i = 0; i < t; ++i) plat::DrawImage(frames[1], left + 64 + 16 * i, top + 20);
  // The bottom edge takes t / 2 tiles at 32 px steps, which spans the same 16 * t only when t is
  // even.
  for (int i = 0; i < t / 2; ++i) plat::DrawImage(frames[5], left + 64 + 32 * i, bottom);
  for (int i = 0; i < l; ++i) plat::DrawImage(frames[7], left, top + 84 + 32 * i);
  // The left side uses l tiles at 32 px and the right side 2l tiles at 16 px; both span 32 * l,
  // down to bottom.
  for (int i = 0; i < 2 * l; ++i) plat::DrawImage(frames[3], right, top + 84 + 16 * i);
  // The centre piece is stretched to fill the inside; t = 28 and l = 2 give a scale of 56 x 12.
  plat::SetScale(2.0f * t, 4.0f + 4.0f * l);
  plat::DrawImage(frames[8], left + 64, top + 52);
  plat::SetScale(1, 1);
}

void DrawTypedLine(int left, int top, int textX, int textY, const std::string& text) {
  DrawDialogFrame(left, top, 28, 2);
  const int w = plat::TextWidth(text);
  // The half width is rounded down by integer division, so odd widths sit half a pixel left.
  const int tx = textX - w / 2;
  plat::SetColor(0, 0, 0);
  plat::DrawText(text, tx + 1, textY + 1);
  plat::DrawText(text, tx - 1, textY - 1);
  // The underscore two pixels after the text serves as the cursor, with the same shadow offsets as
  // the text.
  plat::DrawText("_", tx + 1 + w + 2, textY + 1);
  plat::DrawText("_", tx - 1 + w + 2, textY - 1);
  plat::SetColor(255, 255, 255);
  plat::DrawText(text, tx, textY);
  plat::DrawText("_", tx + w + 2, textY);
}

int TypeIntoLine(std::string& text, int c, int maxLen, bool (*accepts)(int c)) {
  // Return on an empty text reports 1, so editing goes on.
  if (c == 13) return text.empty() ? 1 : 0;
  if (c == 8) {
    if (!text.empty()) text.pop_back();
    return 1;
  }
  // A character `accepts` refuses, or any character past maxLen, is dropped, but still returns 1.
  if (accepts(c) && static_cast<int>(text.size()) < maxLen) text += static_cast<char>(c);
  return 1;
}

std::unique_ptr<TDialog> TDialog::Create(const std::string& path, int id, int hasCancel) {
  auto d = std::make_unique<TDialog>();
  d->id = id;
  d->hasCancel = hasCancel;
  d->left = 200;
  d->top = 200;
  if (!path.empty()) {
    d->textImage = plat::LoadImage(bundleDir + path, plat::kMasked);
    d->hasImage = 1;
  }
  // At the fixed (200, 200) this gives yes at x 320, no at 445 and cancel at 550, 310; without
  // cancel, yes is at 375 and no at 550.
  if (hasCancel != 0) {
    d->yesX = d->left + 120;
    d->noX = d->left + 245;
    d->cancelX = d->left + 350;
    d->cancelY = d->top + 110;
  } else {
    d->yesX = d->left + 175;
    d->noX = d->left + 350;
  }
  d->yesY = d->top + 115;
  d->noY = d->top + 115;
  return d;
}

void TDialog::Draw(const DialogFrames& frames, const plat::ImageRef& yesImage,
                   const plat::ImageRef& noImage, const plat::ImageRef& cancelImage) {
  DrawDialogFrame(frames, left, top, 28, 2);
  // The text picture is centred on (left + 295, top + 90).
  if (hasImage != 0 && textImage) {
    // Halves rounded down, also for odd sizes.
    const int w = textImage->Width();
    const int h = textImage->Height();
    plat::DrawImage(textImage, left + 295 - w / 2, top + 90 - h / 2);
  }
  // Frame 1 of each strip is drawn while hovered, frame 0 otherwise.
  plat::DrawImage(yesImage, yesX, yesY, yesOver != 0 ? 1 : 0);
  plat::DrawImage(noImage, noX, noY, noOver != 0 ? 1 : 0);
  if (hasCancel != 0) plat::DrawImage(cancelImage, cancelX, cancelY, cancelOver != 0 ? 1 : 0);
}

int TDialog::Check(const plat::ImageRef& yesImage, const plat::ImageRef& noImage,
                   const plat::ImageRef& cancelImage) {
  // All three buttons are updated on every call, so a flag left by an earlier hover is cleared as
  // soon as the cursor leaves.
  CheckButton(yesImage, yesX, yesY, true, yesOver);
  CheckButton(noImage, noX, noY, true, noOver);
  CheckButton(cancelImage, cancelX, cancelY, hasCancel != 0, cancelOver);
  const bool anyOver = yesOver != 0 || noOver != 0 || cancelOver != 0;
  // The && binds before ?:, so the result is 1 only when the button is down and some flag is set.
  return plat::MouseDown(plat::kMouseLeft) && anyOver ? 1 : 0;
}

TDialogsList::TDialogsList() {
  for (int i = 0; i < 9; ++i) {
    frames[i] =
        plat::LoadImage(bundleDir + "gfx/frames/dialog-" + kPieceNames[i] + ".png", plat::kMasked);
  }
  yesImage = plat::LoadAnimImage(bundleDir + "gfx/buttons/yes.png", 91, 64, 0, 2);
  noImage = plat::LoadAnimImage(bundleDir + "gfx/buttons/no.png", 79, 64, 0, 2);
  cancelImage = plat::LoadAnimImage(bundleDir + "gfx/buttons/cancelDuze.png", 137, 64, 0, 2);
}

void TDialogsList::AddDialog(const std::string& path, int id, int hasCancel) {
  // Ids are not checked for duplicates; ShowDialog shows the first dialog added with an id.
  dialogs.push_back(TDialog::Create(path, id, hasCancel));
}

void TDialogsList::ShowDialog(int id) {
  if (id == 0) {
    current = nullptr;
    return;
  }
  for (const auto& d : dialogs) {
    if (d->id == id) {
      current = d.get();
      return;
    }
  }
}

int TDialogsList::Check() {
  if (!current) return 0;
  // Until the left button goes down over a button, the dialog stays open.
  if (current->Check(yesImage, noImage, cancelImage) == 0) return 0;
  int answer = 0;
  if (current->yesOver != 0) answer = current->id;
  // This is set after yes, so if both flags were set, no wins; with only cancel over, the answer
  // stays 0.
  if (current->noOver != 0) answer = -current->id;
  // The dialog closes on every answer, cancel included.
  current = nullptr;
  plat::FlushMouse();
  return answer;
}

void TDialogsList::Draw() {
  if (current) current->Draw(frames, yesImage, noImage, cancelImage);
}
