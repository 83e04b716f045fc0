// The game's performance figures, each printed as a ratio with its floor:
//   editor idle frame at 0, 2,000 and 10,000 objects (against 0 objects),
//   one placement at 2,000 objects with the redraw it causes (against 16.7 ms),
//   the idle title screen (against clear-and-present and SDL_Renderer),
//   start-up to the first title frame (against decoding the same files on one thread),
//   the longest frame entering and leaving the editor (against 16.7 ms),
//   peak memory at the title and with 2,000 objects (against an SDL program
//   holding the same pictures and sounds).
// Every measurement runs in a forked child, so each starts from a fresh
// process; the kinds are interleaved over the repetitions and the best
// repetition counts (other processes on the machine only ever add time).
// Runs offscreen on Mesa's software GL; the dummy audio driver mixes for real.
#include <SDL.h>
#include <SDL_mixer.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "common/cursor.h"
#include "common/globals.h"
#include "common/options.h"
#include "garden/background.h"
#include "garden/editor.h"
#include "garden/garden.h"
#include "garden/palette.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "shell/game.h"
#include "shell/start_screen.h"
#include "sound/sound_engine.h"
#include "widgets/dialogs.h"
#include "widgets/kvl_button.h"
#include "widgets/main_menu.h"
#if __has_include("garden/garden_layer.h")
#include "garden/garden_layer.h"
#define HAVE_GARDEN_LAYER 1
#endif

namespace {

namespace fs = std::filesystem;
using bench::CpuSeconds;
using bench::MoveMouse;
using bench::PrepareChild;
using bench::Scratch;
using bench::TitleFrame;
using Clock = std::chrono::steady_clock;
constexpr double kFrameMs = 1000.0 / 60.0;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Peak resident memory of this process, in MiB.
double PeakRssMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return -1;
}

// Runs body in a forked child that sends back up to 8 numbers; empty when
// the child failed.
std::vector<double> InChild(const fs::path& scratch, const std::function<void(double*)>& body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    double out[8];
    std::fill(std::begin(out), std::end(out), -1.0);
    PrepareChild(scratch);
    try {
      body(out);
    } catch (const plat::ProgramExit&) {
      _exit(2);
    }
    if (write(fds[1], out, sizeof out) != sizeof out) _exit(3);
    _exit(0);
  }
  close(fds[1]);
  double out[8];
  const bool got = read(fds[0], out, sizeof out) == sizeof out;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return std::vector<double>(std::begin(out), std::end(out));
}

// n objects of the game's own brushes spread over the layout, every rule
// ignored as a loaded file would.
void MakeGarden(int n) {
  const int ids[] = {1000, 1100, 21, 26, 22, 8, 32, 1, 27, 5, 12, 33};
  soundEngine->SfxOff();
  plat::SeedRnd(7);
  for (int i = 0; i < n; ++i) {
    palette->selectBrush(ids[i % std::size(ids)]);
    garden->AddObject(plat::Rand(0, 1023), plat::Rand(0, 767));
  }
  palette->selectBrush(0);
  soundEngine->SfxOn();
}

// The layout and the garden as the editor draws them.
void DrawScene() {
#ifdef HAVE_GARDEN_LAYER
  DrawGardenScene();
#else
  bgManager->DrawBackground();
  garden->DrawObjects();
#endif
}

// One editor frame's drawing, as the editing loop does it.
void EditorFrame() {
  plat::Cls();
  DrawScene();
  paletteMenu->Draw();
  gardenMenu->Draw();
  if (palette->current != nullptr) reseter->Draw();
  dialogList->Draw();
  garden->DrawCoursor();
}

// ------------------------------------------------------------ editor idle

// out: CPU ms per frame, drawing ms per frame (finished, before the present).
void EditorIdle(int objects, double* out) {
  StartUp(false);
  bgManager->LoadBackground("gfx/backgrounds/park");
  MakeGarden(objects);
  MoveMouse(512, 400);
  constexpr int kWarm = 20, kFrames = 120;
  double drawing = 0;
  double cpu0 = 0;
  for (int i = 0; i < kWarm + kFrames; ++i) {
    if (i == kWarm) cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    EditorFrame();
    plat::GrabPixmap(0, 0, 1, 1);  // waits for the drawing to finish
    if (i >= kWarm) drawing += Seconds(t0, Clock::now());
    plat::Flip();
  }
  out[0] = (CpuSeconds() - cpu0) * 1000 / kFrames;
  out[1] = drawing * 1000 / kFrames;
}

// ------------------------------------------------------------ placement

// out: median and longest ms of the placing frame: the placement test, the
// insertion and the frame drawn after it, finished.
void Placement(double* out) {
  StartUp(false);
  bgManager->LoadBackground("gfx/backgrounds/park");
  MakeGarden(2000);
  soundEngine->SfxOff();
  for (int i = 0; i < 10; ++i) {
    EditorFrame();
    plat::Flip();
  }
  std::vector<double> times;
  const int kinds[] = {21, 8, 1, 1000};
  for (int n = 0; n < 40; ++n) {
    palette->selectBrush(kinds[n % 4]);
    TBrush* b = palette->current;
    MoveMouse(40 + (n * 97) % 940, 40 + (n * 61) % 680);
    EditorFrame();
    plat::Flip();
    const auto t0 = Clock::now();
    // Placed whatever the test says, so that every run draws one more object.
    volatile int allowed = garden->CanDraw(b);
    (void)allowed;
    garden->AddObject(plat::MouseX(), plat::MouseY());
    EditorFrame();
    plat::GrabPixmap(0, 0, 1, 1);
    times.push_back(Seconds(t0, Clock::now()) * 1000);
    if (getenv("PLACE_TRACE")) fprintf(stderr, "%d:%.1f ", kinds[n % 4], times.back());
    plat::Flip();
  }
  std::sort(times.begin(), times.end());
  out[0] = times[times.size() / 2];
  out[1] = times.back();
}

// ------------------------------------------------------------ title idle

constexpr double kIdleSeconds = 3.0;

// out: CPU s per s of the title screen's own loop, frames per s.
void TitleIdle(double* out) {
  StartUp(false);
  plat::FlushMouse();
  plat::FlushKeys();
  for (int i = 0; i < 15; ++i) TitleFrame();  // past the fade-in
  const double cpu0 = CpuSeconds();
  const auto t0 = Clock::now();
  int frames = 0;
  while (Seconds(t0, Clock::now()) < kIdleSeconds) {
    TitleFrame();
    ++frames;
  }
  const double wall = Seconds(t0, Clock::now());
  out[0] = (CpuSeconds() - cpu0) / wall;
  out[1] = frames / wall;
}

// out: CPU s per s of clearing and presenting alone.
void BareFrames(double* out) {
  StartUp(false);
  for (int i = 0; i < 15; ++i) {
    plat::Cls();
    plat::Flip();
  }
  const double cpu0 = CpuSeconds();
  const auto t0 = Clock::now();
  while (Seconds(t0, Clock::now()) < kIdleSeconds) {
    plat::Cls();
    plat::Flip();
  }
  out[0] = (CpuSeconds() - cpu0) / Seconds(t0, Clock::now());
}

// ------------------------------------------------------------ decoding outside the game

struct Decoded {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool DecodePicture(const fs::path& p, Decoded& d) {
  const std::string bytes = ReadFile(p);
  if (p.extension() == ".png") {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    img.format = PNG_FORMAT_RGBA;
    d.w = static_cast<int>(img.width);
    d.h = static_cast<int>(img.height);
    d.rgba.resize(PNG_IMAGE_SIZE(img));
    return png_image_finish_read(&img, nullptr, d.rgba.data(), 0, nullptr) != 0;
  }
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  d.w = static_cast<int>(cinfo.output_width);
  d.h = static_cast<int>(cinfo.output_height);
  d.rgba.resize(static_cast<size_t>(d.w) * d.h * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &d.rgba[static_cast<size_t>(cinfo.output_scanline) * d.w * 4];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

std::vector<std::int16_t> DecodeSound(const fs::path& p) {
  std::vector<std::int16_t> pcm;
  OggVorbis_File f;
  if (ov_fopen(p.c_str(), &f) != 0) return pcm;
  char buf[16384];
  int link = 0;
  long got;
  while ((got = ov_read(&f, buf, sizeof buf, 0, 2, 1, &link)) > 0) {
    auto* s = reinterpret_cast<const std::int16_t*>(buf);
    pcm.insert(pcm.end(), s, s + got / 2);
  }
  ov_clear(&f);
  return pcm;
}

// What start-up has to decode to show the title with every brush, menu and
// sound registered: the pictures of the loading screen, the title screen,
// the dialogs, the menus, the cursors and the brushes, every effect and
// every pack sound. Not the layouts' scenes (none is shown before the
// chooser) nor the music (it plays from its file).
void StartupFiles(std::vector<fs::path>& pictures, std::vector<fs::path>& sounds) {
  const fs::path res = fs::path(FLORAVIA_RES_DIR);
  for (const char* dir :
       {"gfx/brushes", "gfx/icons", "gfx/startscreen", "gfx/coursors", "gfx/text", "gfx/loader"}) {
    for (const auto& e : fs::directory_iterator(res / dir)) pictures.push_back(e.path());
  }
  for (const auto& e : fs::directory_iterator(res / "gfx/frames")) {
    if (e.path().filename().string().rfind("dialog-", 0) == 0) pictures.push_back(e.path());
  }
  for (const char* b : {"szufla", "cleanScreen", "backToMenu", "yes", "no", "cancelDuze", "ok"}) {
    pictures.push_back(res / "gfx/buttons" / (std::string(b) + ".png"));
  }
  for (const auto& e : fs::recursive_directory_iterator(res / "sfx")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".ogg" && name.rfind("music", 0) != 0) sounds.push_back(e.path());
  }
  std::sort(pictures.begin(), pictures.end());
  std::sort(sounds.begin(), sounds.end());
}

// out: ms to decode the start-up's files on one thread.
void DecodeFloor(double* out) {
  std::vector<fs::path> pictures, sounds;
  StartupFiles(pictures, sounds);
  const auto t0 = Clock::now();
  std::size_t bytes = 0;
  for (const auto& p : pictures) {
    Decoded d;
    DecodePicture(p, d);
    bytes += d.rgba.size();
  }
  for (const auto& p : sounds) bytes += DecodeSound(p).size();
  out[0] = Seconds(t0, Clock::now()) * 1000;
  out[1] = static_cast<double>(bytes);
}

// out: ms to open the display, as start-up does before its first loading
// frame; the eighteen loading frames after it wait for their sixtieth of a
// second each, however quick the work between them.
void DisplayOpenTime(double* out) {
  const auto t0 = Clock::now();
  SDL_Init(SDL_INIT_VIDEO);
  plat::OpenDisplay(plat::kScreenWidth, plat::kScreenHeight, 0, 60);
  plat::Cls();
  plat::Flip();
  out[0] = Seconds(t0, Clock::now()) * 1000;
}

// out: ms from the start of the process's start-up to its first title frame.
void StartupTime(double* out) {
  const auto t0 = Clock::now();
  StartUp(false);
  TitleFrame();
  out[0] = Seconds(t0, Clock::now()) * 1000;
}

// ------------------------------------------------------------ entering and leaving the editor

// out: ms from the last title frame to the first editor frame, and from the
// last editor frame to the first title frame, each with a garden of n objects.
void EnterLeave(int objects, double* out) {
  StartUp(false);
  bgManager->LoadBackground("gfx/backgrounds/park");
  MakeGarden(objects);
  garden->SaveObjects("Bench", "data/bench");
  garden->RemoveObjects(1);
  plat::FlushMouse();
  for (int i = 0; i < 15; ++i) TitleFrame();
  // From one presented frame to the next: the title's last and the
  // editor's first (the hook runs just before the editor presents).
  Clock::time_point last = Clock::now(), firstEditor{};
  editorFrameHook = [&](int frame) {
    if (frame == 0) firstEditor = Clock::now();
    if (frame == 30) throw plat::ProgramExit{0};
  };
  try {
    StartGarden("data/bench.sav");
  } catch (const plat::ProgramExit&) {
  }
  editorFrameHook = nullptr;
  plat::Flip();  // the editor's last frame
  const Clock::time_point lastEditor = Clock::now();
  // What the editor does when the player leaves without saving.
  dialogList->ShowDialog(0);
  garden->RemoveObjects(1);
  soundEngine->PlayMusic("muzyka1");
  WriteOptions();
  TitleFrame();
  const auto back = Clock::now();
  out[0] = Seconds(last, firstEditor) * 1000;
  out[1] = Seconds(lastEditor, back) * 1000;
}

// ------------------------------------------------------------ memory

// out: peak MiB at the first title frame, then after 2,000 objects drawn.
void GameMemory(double* out) {
  StartUp(false);
  for (int i = 0; i < 15; ++i) TitleFrame();  // past the fade-in, as any visit to the editor
  out[0] = PeakRssMb();
  bgManager->LoadBackground("gfx/backgrounds/park");
  MakeGarden(2000);
  for (int i = 0; i < 3; ++i) {
    EditorFrame();
    plat::Flip();
  }
  out[1] = PeakRssMb();
}

// The same pictures as textures of SDL's renderer (the decoded pixels let go
// once uploaded) and the same sounds as mixer chunks; the scene and the mask
// of one layout added for the second figure.
void SdlMemory(double* out) {
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
  Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024);
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, 0);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) return;
  std::vector<fs::path> pictures, sounds;
  StartupFiles(pictures, sounds);
  std::vector<SDL_Texture*> textures;
  auto upload = [&](const fs::path& p) {
    Decoded d;
    if (!DecodePicture(p, d)) return;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, d.w, d.h);
    SDL_UpdateTexture(t, nullptr, d.rgba.data(), d.w * 4);
    textures.push_back(t);
  };
  for (const auto& p : pictures) upload(p);
  std::vector<Mix_Chunk*> chunks;
  for (const auto& p : sounds) {
    if (Mix_Chunk* c = Mix_LoadWAV(p.c_str())) chunks.push_back(c);
  }
  auto present = [&] {
    SDL_RenderClear(renderer);
    for (SDL_Texture* t : textures) SDL_RenderCopy(renderer, t, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  };
  for (int i = 0; i < 3; ++i) present();
  out[0] = PeakRssMb();
  const fs::path park = fs::path(FLORAVIA_RES_DIR) / "gfx/backgrounds/park";
  upload(park / "1.jpg");
  upload(park / "mask.png");
  for (int i = 0; i < 3; ++i) present();
  out[1] = PeakRssMb();
}

// The title screen's 22 pictures drawn by SDL's renderer as the title draws
// them, paced to 60 frames a second. out: CPU s per s.
void SdlTitle(double* out) {
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, 0);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) return;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  const fs::path dir = fs::path(FLORAVIA_RES_DIR) / "gfx/startscreen";
  auto load = [&](const std::string& name, int& w, int& h) {
    Decoded d;
    DecodePicture(dir / name, d);
    w = d.w;
    h = d.h;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, d.w, d.h);
    SDL_UpdateTexture(t, nullptr, d.rgba.data(), d.w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  };
  struct Sprite {
    SDL_Texture* t;
    SDL_FRect dst;
  };
  std::vector<Sprite> sprites;
  auto add = [&](const std::string& name, float x, float y, float sx, float sy, bool centred) {
    int w = 0, h = 0;
    SDL_Texture* t = load(name, w, h);
    float dw = w * sx, dh = h * sy;
    if (centred) {
      x -= dw / 2;
      y -= dh / 2;
    }
    sprites.push_back({t, {x, y, dw, dh}});
  };
  add("niebo.jpg", 0, 0, 8, 3, false);
  for (int i = 0; i < 9; ++i) {
    add(i < 3   ? "chmurka1.png"
        : i < 6 ? "chmurka2.png"
                : "chmurka3.png",
        100.0f * i, 40.0f + 15 * i, 1, 1, false);
  }
  add("background-p2.png", 0, 0, 1, 1, false);
  add("background-p1.jpg", 0, 512, 1, 1, false);
  add("podklad.png", 314, 120, 3.1f, 5.51f, false);
  add("floravia.png", 512, 120, 1, 1, true);
  const char* buttons[] = {"newgarden.png", "mygardens.png", "onlineGallery.png", "options.png",
                           "moreGames.png", "credits.png",   "exit.png"};
  const int ys[] = {230, 315, 400, 490, 568, 643, 715};
  for (int i = 0; i < 7; ++i) add(buttons[i], 500, static_cast<float>(ys[i]), 1, 1, true);
  int cw = 0, ch = 0;
  SDL_Texture* cursorTex = nullptr;
  {
    Decoded d;
    DecodePicture(fs::path(FLORAVIA_RES_DIR) / "gfx/coursors/kursorMain.png", d);
    cw = d.w;
    ch = d.h;
    cursorTex =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, cw, ch);
    SDL_UpdateTexture(cursorTex, nullptr, d.rgba.data(), cw * 4);
    SDL_SetTextureBlendMode(cursorTex, SDL_BLENDMODE_BLEND);
  }
  float drift = 0;
  auto frame = [&] {
    SDL_RenderClear(renderer);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      SDL_FRect dst = sprites[i].dst;
      if (i >= 1 && i <= 9) dst.x += drift;  // the clouds move
      SDL_RenderCopyF(renderer, sprites[i].t, nullptr, &dst);
    }
    SDL_FRect c{512, 400, static_cast<float>(cw), static_cast<float>(ch)};
    SDL_RenderCopyF(renderer, cursorTex, nullptr, &c);
    SDL_RenderPresent(renderer);
    drift += 0.1f;
  };
  const std::uint64_t freq = SDL_GetPerformanceFrequency();
  std::uint64_t next = SDL_GetPerformanceCounter();
  auto paced = [&] {
    frame();
    next += freq / 60;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
    if (next < now) next = now;
  };
  for (int i = 0; i < 15; ++i) paced();
  const double cpu0 = CpuSeconds();
  const auto t0 = Clock::now();
  while (Seconds(t0, Clock::now()) < kIdleSeconds) paced();
  out[0] = (CpuSeconds() - cpu0) / Seconds(t0, Clock::now());
}

// ------------------------------------------------------------ the run

double Best(const std::vector<double>& v) {
  return v.empty() ? -1 : *std::min_element(v.begin(), v.end());
}
double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 3;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--reps=", 0) == 0) reps = std::max(1, std::atoi(a.c_str() + 7));
    if (a.rfind("--only=", 0) == 0) only = a.substr(7);
  }
  auto want = [&](const char* name) {
    return only.empty() || only.find(name) != std::string::npos;
  };
  const fs::path scratch = Scratch();

  // name -> the values of every repetition, per output index
  std::map<std::string, std::vector<std::vector<double>>> runs;
  auto record = [&](const std::string& name, const std::function<void(double*)>& body) {
    auto r = InChild(scratch, body);
    if (r.empty()) {
      std::fprintf(stderr, "%s: the child failed\n", name.c_str());
      return;
    }
    auto& slot = runs[name];
    if (slot.empty()) slot.resize(8);
    for (int i = 0; i < 8; ++i) slot[i].push_back(r[i]);
  };
  for (int rep = 0; rep < reps; ++rep) {
    if (want("editor")) {
      for (int n : {0, 2000, 10000}) {
        record("editor" + std::to_string(n), [n](double* o) { EditorIdle(n, o); });
      }
    }
    if (want("place")) record("place", Placement);
    if (want("title")) {
      record("title", TitleIdle);
      record("bare", BareFrames);
      record("sdltitle", SdlTitle);
    }
    if (want("startup")) {
      record("startup", StartupTime);
      record("floor", DecodeFloor);
      record("display", DisplayOpenTime);
    }
    if (want("enter")) {
      for (int n : {0, 2000}) {
        record("enter" + std::to_string(n), [n](double* o) { EnterLeave(n, o); });
      }
    }
    if (want("memory")) {
      record("memory", GameMemory);
      record("sdlmemory", SdlMemory);
    }
  }
  auto best = [&](const std::string& name, int i) {
    auto it = runs.find(name);
    return it == runs.end() ? -1.0 : Best(it->second[i]);
  };
  auto median = [&](const std::string& name, int i) {
    auto it = runs.find(name);
    return it == runs.end() ? -1.0 : Median(it->second[i]);
  };
  std::printf("\nbest of %d interleaved runs unless said otherwise\n", reps);
  if (want("editor")) {
    const double cpu0 = best("editor0", 0), draw0 = best("editor0", 1);
    std::printf("\neditor idle frame   CPU ms  ratio to 0  drawing ms  fps (paced)\n");
    for (int n : {0, 2000, 10000}) {
      const std::string k = "editor" + std::to_string(n);
      const double cpu = best(k, 0), draw = best(k, 1);
      std::printf("%6d objects %11.2f %10.2fx %11.2f %9.1f\n", n, cpu, cpu / cpu0, draw,
                  1000.0 / std::max(kFrameMs, draw));
    }
    std::printf("drawing ratio at 10,000: %.2fx of 0 objects (target <= 1.2x, 60 fps)\n",
                best("editor10000", 1) / draw0);
  }
  if (want("place")) {
    std::printf(
        "\nplacement at 2,000 objects with its frame: median %.2f ms, longest %.2f ms"
        " (median of runs) = %.2fx / %.2fx of a frame (target < 1)\n",
        median("place", 0), median("place", 1), median("place", 0) / kFrameMs,
        median("place", 1) / kFrameMs);
  }
  if (want("title")) {
    const double t = best("title", 0), bare = best("bare", 0), sdl = best("sdltitle", 0);
    std::printf(
        "\ntitle idle: %.3f CPU s/s at %.1f fps; clear-and-present %.3f (%.2fx);"
        " SDL_Renderer %.3f (%.2fx, target < 1)\n",
        t, best("title", 1), bare, t / bare, sdl, t / sdl);
  }
  if (want("startup")) {
    const double s = best("startup", 0), f = best("floor", 0);
    std::printf(
        "\nstart-up to the first title frame %.0f ms; one-thread decode of the same files"
        " %.0f ms (%.0f MB); ratio %.2fx (target <= 1.2x)\n",
        s, f, best("floor", 1) / 1e6, s / f);
    // The nineteen loading frames are paced to 60 a second: no start-up
    // shows its title before the display is open and 18 more frames passed.
    const double open = best("display", 0);
    const double paced = open + 18 * kFrameMs + f / 8;
    std::printf(
        "paced floor: opening the display %.0f ms + 18 loading frames %.0f ms + the"
        " decoding spread over 8 cores %.0f ms = %.0f ms; ratio %.2fx\n",
        open, 18 * kFrameMs, f / 8, paced, s / paced);
  }
  if (want("enter")) {
    for (int n : {0, 2000}) {
      const std::string k = "enter" + std::to_string(n);
      std::printf(
          "\n%d objects: entering the editor %.1f ms (%.2f frames), leaving %.1f ms"
          " (%.2f frames) (median of runs; target <= 2 frames)",
          n, median(k, 0), median(k, 0) / kFrameMs, median(k, 1), median(k, 1) / kFrameMs);
    }
    std::printf("\n");
  }
  if (want("memory")) {
    std::printf("\npeak RSS  game MB  SDL program MB  ratio (target <= 1.2x)\n");
    const char* what[] = {"title", "2,000 objects"};
    for (int i = 0; i < 2; ++i) {
      const double g = best("memory", i), s = best("sdlmemory", i);
      std::printf("%-14s %7.1f %15.1f %6.2fx\n", what[i], g, s, g / s);
    }
  }
  fs::remove_all(scratch);
  return 0;
}
