// Screen-test helpers: an offscreen display, pushed SDL events, read-back.
#include "support/screen.h"

#include <SDL.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/gfx_internal.h"
#include "platform/input.h"

namespace testsupport {

namespace {

// Display opened by ScreenTest::SetUp and closed by TearDown; 0 while no display is open.
plat::DisplayHandle gHandle = 0;

// Virtual-key code back to an SDL key for pushed events.
void KeyFor(int vk, SDL_Keycode& sym, SDL_Scancode& sc) {
  // Starts as SDLK_UNKNOWN, so any code not mapped below yields an unknown key. Letters and digits
  // map by offset: 'C' (67) gives SDLK_a + 2. The switch then sets the named keys. The scancode is
  // derived from the chosen key, so both fields of the event agree.
  sym = SDLK_UNKNOWN;
  if (vk >= 'A' && vk <= 'Z') sym = SDLK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') sym = SDLK_0 + (vk - '0');
  switch (vk) {
    case plat::kKeyBackspace:
      sym = SDLK_BACKSPACE;
      break;
    case plat::kKeyTab:
      sym = SDLK_TAB;
      break;
    case plat::kKeyReturn:
      sym = SDLK_RETURN;
      break;
    case plat::kKeyEscape:
      sym = SDLK_ESCAPE;
      break;
    case plat::kKeySpace:
      sym = SDLK_SPACE;
      break;
    case plat::kKeyLeft:
      sym = SDLK_LEFT;
      break;
    case plat::kKeyUp:
      sym = SDLK_UP;
      break;
    case plat::kKeyRight:
      sym = SDLK_RIGHT;
      break;
    case plat::kKeyDown:
      sym = SDLK_DOWN;
      break;
    case plat::kKeyLShift:
      sym = SDLK_LSHIFT;
      break;
    case plat::kKeyRShift:
      sym = SDLK_RSHIFT;
      break;
    case plat::kKeyLControl:
      sym = SDLK_LCTRL;
      break;
    case plat::kKeyRControl:
      sym = SDLK_RCTRL;
      break;
    case plat::kKeyLAlt:
      sym = SDLK_LALT;
      break;
    case plat::kKeyRAlt:
      sym = SDLK_RALT;
      break;
    case 46:
      sym = SDLK_DELETE;
      break;
    default:
      break;
  }
  sc = SDL_GetScancodeFromKey(sym);
}

// Any button other than right or middle, including an unknown value, becomes the left button.
Uint8 SdlButton(int button) {
  switch (button) {
    case plat::kMouseRight:
      return SDL_BUTTON_RIGHT;
    case plat::kMouseMiddle:
      return SDL_BUTTON_MIDDLE;
    default:
      return SDL_BUTTON_LEFT;
  }
}

// Window of the current GL context. With no window, events carry window id 0.
Uint32 WindowId() {
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  return w ? SDL_GetWindowID(w) : 0;
}

void Push(SDL_Event& e) {
  // The events subsystem is started on first use, so events can be pushed before any display
  // exists. The input pump is requested after each push.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) SDL_InitSubSystem(SDL_INIT_EVENTS);
  SDL_PushEvent(&e);
  plat::RequestInputPump();
}

std::vector<std::string>& TempDirs() {
  // Never freed: the removal at exit runs after static destructors may have.
  static auto* dirs = new std::vector<std::string>;
  return *dirs;
}

// The error_code overload keeps a folder that is already gone or can't be removed from throwing
// during exit.
void RemoveTempDirs() {
  std::error_code ec;
  for (const auto& d : TempDirs()) std::filesystem::remove_all(d, ec);
}

}  // namespace

void ScreenTest::SetUp() {
  // Input is reset both before and after the open, so the test starts with empty input tables
  // whatever the open itself left there. Cls then clears the drawing.
  plat::ResetInput();
  gHandle = plat::OpenDisplay(plat::kScreenWidth, plat::kScreenHeight, 0, 60);
  ASSERT_NE(gHandle, 0) << "no offscreen display: " << SDL_GetError();
  plat::ResetInput();
  plat::Cls();
}

void ScreenTest::TearDown() {
  plat::CloseDisplay(gHandle);
  gHandle = 0;
  plat::ResetInput();
}

// A 1x1 grab of the back buffer; every channel is -1 when the grab fails.
Rgba ReadPixel(int x, int y) {
  plat::PixmapRef pm = plat::GrabPixmap(x, y, 1, 1);
  if (!pm) return {-1, -1, -1, -1};
  const std::uint8_t* p = pm->At(0, 0);
  return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult PixelNear(int x, int y, Rgba expected, int tolerance) {
  // Alpha is not compared.
  Rgba got = ReadPixel(x, y);
  if (std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
      std::abs(got.b - expected.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", " << got.b
         << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b << ") +-"
         << tolerance;
}

void PushMouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = WindowId();
  // Converts logical pixels to window pixels, so a scaled window still receives the event at
  // logical (x, y).
  plat::gfxi::LogicalToWindow(x, y, e.motion.x, e.motion.y);
  Push(e);
}

void PushMouseButton(int button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = WindowId();
  e.button.button = SdlButton(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  // Button events carry the position too: keep the last one.
  plat::gfxi::LogicalToWindow(plat::MouseX(), plat::MouseY(), e.button.x, e.button.y);
  Push(e);
}

// PollEvents between the move and the button lets the platform take in the new position, which
// PushMouseButton reads back through MouseX/MouseY. Without it, the button would carry the
// previous position. No button-up is pushed.
void PushClick(int x, int y, int button) {
  PushMouseMove(x, y);
  plat::PollEvents();
  PushMouseButton(button, true);
}

void PushKey(int vk, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = WindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  KeyFor(vk, e.key.keysym.sym, e.key.keysym.scancode);
  Push(e);
}

void PushKeyTap(int vk) {
  PushKey(vk, true);
  // Return, Backspace and Esc send no text event: their characters come
  // from the key itself.
  if (vk >= 'A' && vk <= 'Z') PushText(std::string(1, static_cast<char>(vk - 'A' + 'a')));
  if ((vk >= '0' && vk <= '9') || vk == plat::kKeySpace) {
    PushText(std::string(1, static_cast<char>(vk)));
  }
  PushKey(vk, false);
}

// A byte below 0x80 is sent as is. Above that it becomes two UTF-8 bytes: 0xE9 gives 0xC0|3 = 0xC3
// and 0x80|0x29 = 0xA9. The zeroed event supplies the terminator.
void PushText(const std::string& latin1) {
  // Text events carry UTF-8, one character each.
  for (unsigned char c : latin1) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
    if (c < 0x80) {
      e.text.text[0] = static_cast<char>(c);
    } else {
      e.text.text[0] = static_cast<char>(0xC0 | (c >> 6));
      e.text.text[1] = static_cast<char>(0x80 | (c & 0x3F));
    }
    Push(e);
  }
}

// A quit event carries no window id.
void PushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
}

// The exit cleanup is registered once, on first use. mkdtemp rewrites its template in place, hence
// the writable buffer. Returns an empty string on failure; otherwise the path ends in '/' so that
// file names can be appended directly.
std::string MakeTempDir() {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(RemoveTempDirs); });
  std::string templ = (std::filesystem::temp_directory_path() / "floravia-test-XXXXXX").string();
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return {};
  std::string dir(buf.data());
  TempDirs().push_back(dir);
  return dir + "/";
}

void WritePng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba,
              bool withAlpha) {
  plat::Pixmap pm;
  pm.width = w;
  pm.height = h;
  pm.hasAlpha = withAlpha;
  pm.rgba = rgba;
  // Pixels are padded with opaque white, or cut, to exactly w*h*4 bytes. An empty vector therefore
  // gives an all-white image.
  pm.rgba.resize(static_cast<size_t>(w) * h * 4, 255);
  // ASSERT_TRUE in a void helper returns only from WritePng; the calling test goes on and is
  // marked failed.
  ASSERT_TRUE(plat::SavePixmapPNG(pm, path, 6)) << path;
}

std::vector<std::uint8_t> SolidRgba(int w, int h, Rgba c) {
  std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = static_cast<std::uint8_t>(c.r);
    rgba[i + 1] = static_cast<std::uint8_t>(c.g);
    rgba[i + 2] = static_cast<std::uint8_t>(c.b);
    rgba[i + 3] = static_cast<std::uint8_t>(c.a);
  }
  return rgba;
}

void WriteSolidPng(const std::string& path, int w, int h, Rgba c) {
  // The folder is the path up to its last '/'.
  plat::CreateDirs(path.substr(0, path.rfind('/')));
  WritePng(path, w, h, SolidRgba(w, h, c));
}

}  // namespace testsupport
