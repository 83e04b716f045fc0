// Start-up to the first title-screen frame (intro skipped), and the CPU the
// idle title screen takes per second. Each run is a forked child so that
// every start-up begins from a fresh process state; it runs offscreen.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench_support.h"
#include "platform/gfx.h"
#include "platform/input.h"
#include "platform/system.h"
#include "shell/game.h"
#include "shell/start_screen.h"

namespace {

namespace fs = std::filesystem;
using bench::PrepareChild;
using bench::Scratch;
using bench::TitleFrame;

constexpr double kSeconds = 3.0;  // idle time measured

// Wall time and the process's CPU time (every thread) since construction.
class Meter {
 public:
  Meter() : t0_(std::chrono::steady_clock::now()), cpu0_(Cpu()) {}
  double Wall() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
  }
  double CpuPerSecond() const { return (Cpu() - cpu0_) / Wall(); }

 private:
  static double Cpu() { return bench::CpuSeconds(); }
  std::chrono::steady_clock::time_point t0_;
  double cpu0_;
};

void BM_StartupToFirstTitleFrame(benchmark::State& state) {
  const fs::path scratch = Scratch();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      PrepareChild(scratch);
      try {
        StartUp(false);
        TitleFrame();
      } catch (const plat::ProgramExit&) {
        _exit(2);
      }
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("start-up failed in the child");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  fs::remove_all(scratch);
}
BENCHMARK(BM_StartupToFirstTitleFrame)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// CPU seconds per wall second while the title screen's own loop runs with
// no input; a close request pushed after the measuring time ends it.
void BM_TitleScreenIdleCpu(benchmark::State& state) {
  const fs::path scratch = Scratch();
  double cpuPerSecond = 0;
  double framesPerSecond = 0;
  double bareCpuPerSecond = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("pipe");
      break;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      PrepareChild(scratch);
      double result[3] = {-1, -1, -1};  // CPU/s in Run, frames/s, CPU/s of bare frames
      try {
        StartUp(false);
        plat::FlushMouse();
        plat::FlushKeys();
        Meter meter;
        std::thread closer([] {
          std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
        });
        try {
          sScreen->Run();
        } catch (const plat::ProgramExit&) {
        }
        closer.join();
        result[0] = meter.CpuPerSecond();
        // The same frames counted: about 60 a second shows that the loop
        // sleeps, and the CPU above is the drawing itself.
        Meter counted;
        int frames = 0;
        while (counted.Wall() < kSeconds) {
          TitleFrame();
          ++frames;
        }
        result[1] = frames / counted.Wall();
        // Clearing and presenting alone: what any screen costs here.
        Meter bare;
        while (bare.Wall() < kSeconds) {
          plat::Cls();
          plat::Flip();
        }
        result[2] = bare.CpuPerSecond();
      } catch (const plat::ProgramExit&) {
      }
      if (write(fds[1], result, sizeof result) != sizeof result) _exit(3);
      _exit(0);
    }
    close(fds[1]);
    double result[3] = {-1, -1, -1};
    if (read(fds[0], result, sizeof result) != sizeof result) result[0] = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (result[0] < 0 || result[1] < 0) {
      state.SkipWithError("the title screen did not run in the child");
      break;
    }
    cpuPerSecond = result[0];
    framesPerSecond = result[1];
    bareCpuPerSecond = result[2];
    state.SetIterationTime(kSeconds);
  }
  state.counters["cpu_s_per_s"] = cpuPerSecond;
  state.counters["frames_per_s"] = framesPerSecond;
  state.counters["bare_cpu_s_per_s"] = bareCpuPerSecond;
  fs::remove_all(scratch);
}
BENCHMARK(BM_TitleScreenIdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
