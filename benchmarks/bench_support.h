// What the game's benchmarks share: a scratch folder, a forked child set up
// to start the game from it, the process's CPU time, a pushed mouse move and
// one title-screen frame.
#pragma once

#include <SDL.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "platform/gfx.h"
#include "platform/input.h"
#include "shell/start_screen.h"

namespace bench {

inline std::filesystem::path Scratch() {
  char templ[] = "/tmp/floravia-bench-XXXXXX";
  return mkdtemp(templ);
}

// User and system CPU seconds of this process, every thread.
inline double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto secs = [](const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; };
  return secs(u.ru_utime) + secs(u.ru_stime);
}

// For a forked child: offscreen and dummy drivers, a home with a windowed
// options file, and a working directory in which the relative resource
// folder "app/Contents/Resources/" leads to the build's resources (the
// benchmark lies in no application folder).
inline void PrepareChild(const std::filesystem::path& scratch) {
  namespace fs = std::filesystem;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path data = scratch / "home/Library/Preferences/Floravia/data";
  fs::create_directories(data);
  std::ofstream(data / "options.ini", std::ios::binary)
      << "fullScreen=0\r\nsoundVol=50\r\nmusicVol=50\r\nhelpShow=0\r\nuserName=bench\r\n";
  setenv("HOME", (scratch / "home").c_str(), 1);
  const fs::path app = scratch / "app";
  if (!fs::exists(app)) {
    fs::create_symlink(fs::path(FLORAVIA_RES_DIR "../..").lexically_normal(), app);
  }
  fs::current_path(scratch);
}

inline void MoveMouse(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  e.motion.windowID = w ? SDL_GetWindowID(w) : 0;
  e.motion.x = x;  // a 1024x768 window maps one to one
  e.motion.y = y;
  SDL_PushEvent(&e);
  plat::PollEvents();
}

inline void TitleFrame() {
  sScreen->SprawdzPrzyciski();
  plat::Cls();
  sScreen->Rysuj(0);
  plat::Flip();
}

}  // namespace bench
