// Screen tests in-process: an offscreen 1024x768 display, input pushed
// through SDL's event queue, and the back buffer read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
};

// Opens a window display (depth 0) in SetUp and closes it in TearDown;
// resets input tables and the drawing state.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Pixel of the back buffer (the frame drawn, before Flip) in logical pixels.
Rgba ReadPixel(int x, int y);
// |channel difference| <= tolerance for r, g and b.
::testing::AssertionResult PixelNear(int x, int y, Rgba expected, int tolerance = 3);

// Input through SDL's event queue (x, y in logical pixels).
void PushMouseMove(int x, int y);
void PushMouseButton(int button, bool down);   // plat::kMouseLeft ...
void PushClick(int x, int y, int button = 1);  // move, down (left held)
void PushKey(int vk, bool down);               // Windows virtual-key code
// What a real keyboard sends: down, the typed character for a key that
// types one (unshifted: letters in lower case, digits, Space), then up.
void PushKeyTap(int vk);
void PushText(const std::string& latin1);  // text-input events
void PushQuit();                           // close request

// A fresh temporary folder, removed at the end of the test program.
std::string MakeTempDir();
// Writes a PNG made from RGBA pixels (w*h*4 bytes); alpha optional.
void WritePng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba,
              bool withAlpha = true);
// w*h pixels of one colour, as WritePng takes them.
std::vector<std::uint8_t> SolidRgba(int w, int h, Rgba c);
// A PNG of one colour, its folder made as needed.
void WriteSolidPng(const std::string& path, int w, int h, Rgba c);

}  // namespace testsupport
