// One line of text over a black copy (1 px down-right) and a grey copy
// (1 px up-left).
#pragma once

#include <string>

#include "platform/gfx.h"

// A font given becomes the current font and stays so; null keeps the current
// one. alignment 1 centres on x, 2 ends at x, anything else starts at x.
// Leaves the colour white.
void DrawShadowedText(const std::string& text, int x, int y, const plat::FontRef& font,
                      int alignment, int red, int green, int blue);
