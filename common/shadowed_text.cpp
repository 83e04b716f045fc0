/*
 * Draws one line three times at one anchor: the black and grey copies first, so the coloured copy
 * lands on top of both.
 */
#include "common/shadowed_text.h"

void DrawShadowedText(const std::string& text, int x, int y, const plat::FontRef& font,
                      int alignment, int red, int green, int blue) {
  if (font) plat::SetFont(font);
  int shift = 0;
  // The width is measured after the font is set, so a 40 px wide text with alignment 1 starts at x
  // - 20.
  if (alignment == 1) {
    shift = plat::TextWidth(text) / 2;
  } else if (alignment == 2) {
    shift = plat::TextWidth(text);
  }
  const int left = x - shift;
  plat::SetColor(0, 0, 0);
  plat::DrawText(text, static_cast<float>(left + 1), static_cast<float>(y + 1));
  plat::SetColor(100, 100, 100);
  plat::DrawText(text, static_cast<float>(left - 1), static_cast<float>(y - 1));
  plat::SetColor(red, green, blue);
  plat::DrawText(text, static_cast<float>(left), static_cast<float>(y));
  plat::SetColor(255, 255, 255);
}
