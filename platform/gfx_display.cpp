// The display: an SDL window with an OpenGL 2.1 context showing the
// 1024x768 logical surface, windowed or full screen (scaled, letterboxed).
#include <algorithm>
#include <cmath>

#include "platform/gfx_internal.h"
#include "platform/input.h"

namespace plat {

namespace {

struct FboFunctions {
  PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC del = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC texture2d = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;
};

struct Display {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool fullScreen = false;
  int drawW = kScreenWidth, drawH = kScreenHeight;
  // Offscreen logical surface, used when the drawable is not 1024x768.
  GLuint fbo = 0, fboTexture = 0;
  FboFunctions fn;
  int swapInterval = 0;
  std::uint64_t nextFrame = 0;  // performance-counter time of the next present
};

Display gDisplay;
int gGeneration = 0;  // bumped on every opening
bool gOpen = false;
bool gPacing = true;
std::string gTitle = "Floravia";
std::string gDisplayError;

DisplayHandle OpenFailed(const char* what) {
  gDisplayError = std::string(what) + ": " + SDL_GetError();
  return 0;
}

void LoadFboFunctions(FboFunctions& fn) {
  fn.gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glGenFramebuffers"));
  fn.del =
      reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteFramebuffers"));
  fn.bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
  fn.texture2d = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(
      SDL_GL_GetProcAddress("glFramebufferTexture2D"));
  fn.status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(
      SDL_GL_GetProcAddress("glCheckFramebufferStatus"));
}

bool FboAvailable() {
  const FboFunctions& fn = gDisplay.fn;
  return fn.gen && fn.del && fn.bind && fn.texture2d && fn.status;
}

void CreateFbo() {
  if (gDisplay.fbo || !FboAvailable()) return;
  glGenTextures(1, &gDisplay.fboTexture);
  glBindTexture(GL_TEXTURE_2D, gDisplay.fboTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kScreenWidth, kScreenHeight, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  gDisplay.fn.gen(1, &gDisplay.fbo);
  gDisplay.fn.bind(GL_FRAMEBUFFER, gDisplay.fbo);
  gDisplay.fn.texture2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gDisplay.fboTexture,
                        0);
  if (gDisplay.fn.status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    gDisplay.fn.bind(GL_FRAMEBUFFER, 0);
    gDisplay.fn.del(1, &gDisplay.fbo);
    glDeleteTextures(1, &gDisplay.fboTexture);
    gDisplay.fbo = gDisplay.fboTexture = 0;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Where the logical surface lands in the drawable: scaled to fit, centred.
void LetterboxRect(float& x, float& y, float& w, float& h) {
  float s = std::min(static_cast<float>(gDisplay.drawW) / kScreenWidth,
                     static_cast<float>(gDisplay.drawH) / kScreenHeight);
  w = kScreenWidth * s;
  h = kScreenHeight * s;
  x = (gDisplay.drawW - w) / 2;
  y = (gDisplay.drawH - h) / 2;
}

void UpdateDrawableSize() {
  SDL_GL_GetDrawableSize(gDisplay.window, &gDisplay.drawW, &gDisplay.drawH);
  if (gDisplay.drawW <= 0 || gDisplay.drawH <= 0) {
    gDisplay.drawW = kScreenWidth;
    gDisplay.drawH = kScreenHeight;
  }
}

// Draws the offscreen surface into the real back buffer with letterbox bars.
void PresentFbo() {
  gDisplay.fn.bind(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, gDisplay.drawW, gDisplay.drawH);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  float x, y, w, h;
  LetterboxRect(x, y, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, gDisplay.drawW, gDisplay.drawH, 0, -1, 1);
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, gDisplay.fboTexture);
  glColor4ub(255, 255, 255, 255);
  // The texture's first row is the surface's bottom row.
  const GLfloat verts[] = {x, y, x + w, y, x + w, y + h, x, y + h};
  const GLfloat uvs[] = {0, 1, 1, 1, 1, 0, 0, 0};
  glDisableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, verts);
  glTexCoordPointer(2, GL_FLOAT, 0, uvs);
  glDrawArrays(GL_QUADS, 0, 4);
}

void Pace(int hz) {
  const std::uint64_t freq = SDL_GetPerformanceFrequency();
  const std::uint64_t period = freq / hz;
  std::uint64_t now = SDL_GetPerformanceCounter();
  if (gDisplay.nextFrame > now) {
    std::uint64_t waitMs = (gDisplay.nextFrame - now) * 1000 / freq;
    if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
    now = SDL_GetPerformanceCounter();
  }
  // A late frame starts a new schedule rather than rushing to catch up.
  gDisplay.nextFrame =
      gDisplay.nextFrame + period > now ? gDisplay.nextFrame + period : now + period;
}

}  // namespace

namespace gfxi {

int Generation() { return gOpen ? gGeneration : 0; }
bool HaveDisplay() { return gOpen; }

void BindLogicalTarget() {
  if (gDisplay.fn.bind) gDisplay.fn.bind(GL_FRAMEBUFFER, gDisplay.fbo);
}

bool LogicalTargetIsWindow() { return gDisplay.fbo == 0; }

GLuint MakeFramebuffer(GLuint texture) {
  if (!gOpen || !FboAvailable()) return 0;
  GLuint fbo = 0;
  gDisplay.fn.gen(1, &fbo);
  gDisplay.fn.bind(GL_FRAMEBUFFER, fbo);
  gDisplay.fn.texture2d(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  if (gDisplay.fn.status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    gDisplay.fn.del(1, &fbo);
    fbo = 0;
  }
  BindLogicalTarget();
  return fbo;
}

void DeleteFramebuffer(GLuint fbo) {
  if (gOpen && fbo && gDisplay.fn.del) gDisplay.fn.del(1, &fbo);
}

void BindFramebuffer(GLuint fbo) {
  if (gOpen && gDisplay.fn.bind) gDisplay.fn.bind(GL_FRAMEBUFFER, fbo);
}

void WindowToLogical(int wx, int wy, int& lx, int& ly) {
  if (!gOpen) {
    lx = wx;
    ly = wy;
    return;
  }
  int ww = 0, wh = 0;
  SDL_GetWindowSize(gDisplay.window, &ww, &wh);
  float px = ww > 0 ? static_cast<float>(wx) * gDisplay.drawW / ww : static_cast<float>(wx);
  float py = wh > 0 ? static_cast<float>(wy) * gDisplay.drawH / wh : static_cast<float>(wy);
  float x, y, w, h;
  LetterboxRect(x, y, w, h);
  lx = static_cast<int>(std::floor((px - x) * kScreenWidth / w));
  ly = static_cast<int>(std::floor((py - y) * kScreenHeight / h));
  // Over a letterbox bar the pointer stays on the surface's edge.
  lx = std::clamp(lx, 0, kScreenWidth - 1);
  ly = std::clamp(ly, 0, kScreenHeight - 1);
}

void LogicalToWindow(int lx, int ly, int& wx, int& wy) {
  if (!gOpen) {
    wx = lx;
    wy = ly;
    return;
  }
  int ww = 0, wh = 0;
  SDL_GetWindowSize(gDisplay.window, &ww, &wh);
  float x, y, w, h;
  LetterboxRect(x, y, w, h);
  float px = x + (lx + 0.5f) * w / kScreenWidth;
  float py = y + (ly + 0.5f) * h / kScreenHeight;
  wx = static_cast<int>(px * ww / gDisplay.drawW);
  wy = static_cast<int>(py * wh / gDisplay.drawH);
}

}  // namespace gfxi

std::vector<DisplayMode> ListDisplayModes() {
  std::vector<DisplayMode> modes;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return modes;
  int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    modes.push_back({m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format)), m.refresh_rate});
  }
  // Desktops today list only 24/32-bit modes, so the game's probe for an
  // 800x600 mode at 16 or 8 bits would never find full screen. We show the
  // surface full screen on any desktop (scaled into the desktop mode), so a
  // desktop big enough for 800x600 reports those two depths as available.
  SDL_DisplayMode desk;
  if (SDL_GetDesktopDisplayMode(0, &desk) == 0 && desk.w >= 800 && desk.h >= 600) {
    modes.push_back({800, 600, 16, desk.refresh_rate});
    modes.push_back({800, 600, 8, desk.refresh_rate});
  }
  return modes;
}

void SetAppTitle(const std::string& title) {
  gTitle = title;
  if (gOpen) SDL_SetWindowTitle(gDisplay.window, gTitle.c_str());
}

const std::string& AppTitle() { return gTitle; }

DisplayHandle OpenDisplay(int width, int height, int depth, int /*hz*/) {
  if (gOpen) CloseDisplay(gGeneration);
  gDisplayError.clear();
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return OpenFailed("no video");
  }
  // Where no display server answers, SDL falls back to drawing into memory:
  // a game nobody sees or can close. Only a caller naming that driver gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strstr(asked, driver))) {
    gDisplayError = std::string("no display server, only SDL's ") + driver + " driver";
    return 0;
  }
  if (width <= 0 || height <= 0) {
    width = kScreenWidth;
    height = kScreenHeight;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // 2-D only
  const bool full = depth != 0;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (full) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  SDL_Rect bounds;
  if (full && SDL_GetDisplayBounds(0, &bounds) == 0) {
    // Cover the whole screen from the start: without a window manager
    // nobody moves a centred window into place.
    x = bounds.x;
    y = bounds.y;
    width = bounds.w;
    height = bounds.h;
  }
  SDL_Window* window = SDL_CreateWindow(gTitle.c_str(), x, y, width, height, flags);
  if (!window) return OpenFailed("no window");
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    const DisplayHandle failed = OpenFailed("no OpenGL");
    SDL_DestroyWindow(window);
    return failed;
  }
  SDL_GL_MakeCurrent(window, context);
  gDisplay = Display{};
  gDisplay.window = window;
  gDisplay.context = context;
  gDisplay.fullScreen = full;
  LoadFboFunctions(gDisplay.fn);
  SDL_GL_SetSwapInterval(0);
  gDisplay.swapInterval = 0;
  UpdateDrawableSize();
  if (gDisplay.drawW != kScreenWidth || gDisplay.drawH != kScreenHeight) CreateFbo();
  ++gGeneration;
  gOpen = true;
  gfxi::ResetDrawingState();
  SDL_StartTextInput();
  PollEvents();
  return gGeneration;
}

void CloseDisplay(DisplayHandle handle) {
  if (!gOpen || handle != gGeneration) return;
  gfxi::FlushBatch();
  // Textures die with the context; pictures make theirs again next time.
  SDL_GL_DeleteContext(gDisplay.context);
  SDL_DestroyWindow(gDisplay.window);
  gDisplay = Display{};
  gOpen = false;
}

std::string DisplayError() { return gDisplayError; }

bool DisplayOpen() { return gOpen; }
bool DisplayFullScreen() { return gOpen && gDisplay.fullScreen; }
int GraphicsWidth() { return kScreenWidth; }
int GraphicsHeight() { return kScreenHeight; }

void SetFramePacing(bool on) { gPacing = on; }

void Flip(bool vsync) {
  if (!gOpen) {
    PollEvents();
    RequestInputPump();
    return;
  }
  gfxi::FlushBatch();
  int wanted = vsync ? 1 : 0;
  if (wanted != gDisplay.swapInterval) {
    SDL_GL_SetSwapInterval(wanted);
    gDisplay.swapInterval = wanted;
  }
  UpdateDrawableSize();
  if (!gDisplay.fbo && (gDisplay.drawW != kScreenWidth || gDisplay.drawH != kScreenHeight)) {
    CreateFbo();
  }
  if (gDisplay.fbo) PresentFbo();
  SDL_GL_SwapWindow(gDisplay.window);
  gfxi::FrameShown();
  // Where vsync cannot be had, or was not asked for, sleep to 60 Hz. With
  // vsync the swap waits; a cap well above 60 only stops a driver that
  // accepts vsync without waiting (Xvfb) from spinning.
  if (gPacing) Pace(vsync && SDL_GL_GetSwapInterval() == 1 ? 120 : 60);
  gfxi::BindLogicalTarget();
  gfxi::ApplyGlState();
  PollEvents();
  RequestInputPump();
}

}  // namespace plat
