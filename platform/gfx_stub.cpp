// Temporary stubs so everything links while the real layer lands.
#include "platform/gfx.h"
#include "platform/input.h"

namespace plat {

// Each pixmap call here returns null or false whatever it is given, so callers must cope with no
// pixmap; the save calls write no file.
PixmapRef LoadPixmap(const std::string&) { return nullptr; }
PixmapRef LoadPixmapFromMemory(const std::string&) { return nullptr; }
PixmapRef GrabPixmap(int, int, int, int) { return nullptr; }
PixmapRef ResizePixmap(const Pixmap&, int, int) { return nullptr; }
bool SavePixmapPNG(const Pixmap&, const std::string&, int) { return false; }
bool SavePixmapJPEG(const Pixmap&, const std::string&, int) { return false; }

// Image loaders likewise return null, CreateEmptyImage included, so image code must check before
// using the result.
ImageRef LoadImage(const std::string&, unsigned) { return nullptr; }
ImageRef LoadImageFromMemory(const std::string&, unsigned) { return nullptr; }
ImageRef ImageFromPixmap(const Pixmap&, unsigned) { return nullptr; }
ImageRef LoadAnimImage(const std::string&, int, int, int, int, unsigned) { return nullptr; }
ImageRef AnimImageFromPixmap(const Pixmap&, int, int, int, int, unsigned) { return nullptr; }
ImageRef CreateEmptyImage() { return nullptr; }

// Text is neither drawn nor measured: width and height are 0, so layout dividing by text height
// needs a guard.
FontRef LoadFont(const std::string&, int, bool) { return nullptr; }
void SetFont(const FontRef&) {}
FontRef GetFont() { return nullptr; }
int TextWidth(const std::string&) { return 0; }
int TextHeight() { return 0; }
void DrawText(const std::string&, float, float) {}

std::vector<DisplayMode> ListDisplayModes() { return {}; }
// The title is the only state kept; AppTitle returns a reference to this static string, which each
// SetAppTitle replaces.
static std::string gTitle;
void SetAppTitle(const std::string& title) { gTitle = title; }
const std::string& AppTitle() { return gTitle; }
// No display opens: the handle is 0 and DisplayOpen stays false, yet the graphics size still
// reports the logical kScreenWidth by kScreenHeight.
DisplayHandle OpenDisplay(int, int, int, int) { return 0; }
void CloseDisplay(DisplayHandle) {}
bool DisplayOpen() { return false; }
bool DisplayFullScreen() { return false; }
int GraphicsWidth() { return kScreenWidth; }
int GraphicsHeight() { return kScreenHeight; }
void Flip(bool) {}

void SetColor(int, int, int) {}
// Getters give fixed values, not what the setters received: white, alpha 1, alpha blending, scale
// 1, black clear colour.
void GetColor(int& r, int& g, int& b) { r = g = b = 255; }
void SetAlpha(float) {}
float GetAlpha() { return 1.0f; }
void SetBlend(Blend) {}
Blend GetBlend() { return Blend::Alpha; }
void SetScale(float, float) {}
void GetScale(float& sx, float& sy) { sx = sy = 1.0f; }
void SetViewport(int, int, int, int) {}
void SetClsColor(int, int, int) {}
void GetClsColor(int& r, int& g, int& b) { r = g = b = 0; }
void Cls() {}
void DrawImage(const ImageRef&, float, float, int) {}
void DrawRect(float, float, float, float) {}

// No overlap is ever reported.
bool ImageRectCollide(const ImageRef&, int, float, float, float, float, float, float) {
  return false;
}
bool ImagesCollide(const ImageRef&, float, float, int, const ImageRef&, float, float, int) {
  return false;
}

// Input reads as idle, and AppTerminate never asks to quit.
void PollEvents() {}
int MouseX() { return 0; }
int MouseY() { return 0; }
bool MouseDown(int) { return false; }
int MouseHit(int) { return 0; }
bool KeyDown(int) { return false; }
int KeyHit(int) { return 0; }
int GetChar() { return 0; }
void FlushMouse() {}
void FlushKeys() {}
bool AppTerminate() { return false; }
void HideMouse() {}
void ShowMouse() {}
void ResetInput() {}

}  // namespace plat
