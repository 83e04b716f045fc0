// Decoding progressive JPEGs of the biggest size the game opens
// (8192x8192): as a real encoder writes one, and with one of its scans
// repeated 10,000 times, as a local picture; and such a file at the
// network's size limit, as a gallery thumbnail. The scan limits decide how
// long a hostile file holds up the game before it is refused.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gfx.h"
#include "tests/support/test_jpeg.h"

namespace {

using testsupport::ProgressiveJpeg;
using testsupport::WithRepeatedScan;

constexpr int kHostileScans = 10000;

// The most blocks a real encoder's scans walk: full-size colour.
void BM_RealProgressive8192(benchmark::State& state) {
  static const std::string jpg = ProgressiveJpeg(8192, 8192, true, true);
  for (auto _ : state) {
    plat::PixmapRef pm = plat::LoadPixmapFromMemory(jpg);
    if (!pm) state.SkipWithError("a real progressive picture was refused");
    benchmark::DoNotOptimize(pm);
  }
}

void BM_HostileScans8192(benchmark::State& state) {
  static const std::string jpg = WithRepeatedScan(ProgressiveJpeg(8192, 8192, true), kHostileScans);
  for (auto _ : state) {
    plat::PixmapRef pm = plat::LoadPixmapFromMemory(jpg);
    if (pm) state.SkipWithError("10,000 scans were decoded");
    benchmark::DoNotOptimize(pm);
  }
}

void BM_HostileScansThumbnail1024(benchmark::State& state) {
  static const std::string jpg = WithRepeatedScan(ProgressiveJpeg(1024, 1024, true), kHostileScans);
  for (auto _ : state) {
    plat::PixmapRef pm = plat::LoadNetworkPixmap(jpg);
    if (pm) state.SkipWithError("10,000 scans were decoded");
    benchmark::DoNotOptimize(pm);
  }
}

BENCHMARK(BM_RealProgressive8192)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HostileScans8192)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HostileScansThumbnail1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
