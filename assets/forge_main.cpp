// floravia_forge: paints and synthesizes every resource of the game.
//   floravia_forge OUT_DIR FONT_FILE FONT_LICENCE SHEET_PNG
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <thread>

#include "forge.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUT_DIR FONT_FILE FONT_LICENCE SHEET_PNG\n", argv[0]);
    return 2;
  }
  auto t0 = std::chrono::steady_clock::now();
  forge::SetOutputRoot(argv[1]);
  forge::LoadFont(argv[2]);
  forge::WriteGameFont(argv[2], "gfx/fonts/comic.ttf");
  forge::CopyFile(argv[3], "gfx/fonts/comic-LICENSE.txt");
  std::ofstream(forge::OutputRoot() + "/gfx/fonts/comic-LICENSE.txt", std::ios::app)
      << "\ncomic.ttf is Comic Neue Bold with narrower word spaces and letter spacing:\n"
         "its advance widths were changed, its outlines were not.\n";

  std::vector<forge::Job> jobs;
  // Sounds first: the long music tracks then overlap with the pictures.
  forge::AddSoundJobs(jobs);
  forge::AddSceneJobs(jobs);
  forge::AddGardenJobs(jobs);
  forge::AddUiJobs(jobs);

  std::atomic<size_t> next{0};
  std::mutex errMutex;
  std::string firstError;
  unsigned n = std::max(2u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < n; ++i)
    pool.emplace_back([&] {
      for (size_t j; (j = next++) < jobs.size();) {
        try {
          jobs[j]();
        } catch (const std::exception& e) {
          std::lock_guard<std::mutex> lock(errMutex);
          if (firstError.empty()) firstError = e.what();
        }
      }
    });
  for (auto& t : pool) t.join();
  if (!firstError.empty()) {
    std::fprintf(stderr, "floravia_forge: %s\n", firstError.c_str());
    return 1;
  }
  forge::WriteSheet(argv[4]);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("floravia_forge: %zu jobs on %u threads in %.2f s\n", jobs.size(), n, secs);
  return 0;
}
