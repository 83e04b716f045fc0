/*
 * Loads the eight frame pieces for one colour and draws them around a thumbnail: corners offset
 * outward from its edges, then straight 16 px tiles between them.
 */
#include "widgets/thumb_frame.h"

#include "common/globals.h"

ThumbFrame LoadThumbFrame(const std::string& colour) {
  static const char* const kPieces[8] = {"lg", "gora", "pg", "prawo", "pd", "dol", "ld", "lewo"};
  ThumbFrame frame;
  for (int i = 0; i < 8; ++i) {
    frame[i] = plat::LoadImage(bundleDir + "gfx/frames/thumb-" + colour + "-" + kPieces[i] + ".png",
                               plat::kMasked);
  }
  return frame;
}

void DrawThumbFrame(const ThumbFrame& frame, int x, int y, int w, int h, int t, int l) {
  plat::DrawImage(frame[0], x - 11, y - 7);
  plat::DrawImage(frame[2], x + w - 27, y - 7);
  plat::DrawImage(frame[4], x + w - 27, y + h - 26);
  plat::DrawImage(frame[6], x - 11, y + h - 26);
  // Top and bottom tiles start 21 px right of x, at y - 7 and y + h - 4; the side tiles start at y
  // + 25.
  for (int k = 0; k < t; ++k) plat::DrawImage(frame[1], x + 21 + 16 * k, y - 7);
  for (int k = 0; k < t; ++k) plat::DrawImage(frame[5], x + 21 + 16 * k, y + h - 4);
  for (int k = 0; k < l; ++k) plat::DrawImage(frame[7], x - 11, y + 25 + 16 * k);
  for (int k = 0; k < l; ++k) plat::DrawImage(frame[3], x + w - 11, y + 25 + 16 * k);
}
