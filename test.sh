#!/usr/bin/env bash
# Sets up, builds and runs every test: the include-layer check, the unit and
# screen tests (offscreen), the real-window runs under Xvfb, the same unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and a
# short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
jobs=$(nproc)
bash scripts/check_layers.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest -L unit -j"$jobs" --output-on-failure)
(cd build && ctest -L xvfb --output-on-failure)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFLORAVIA_SANITIZE=ON \
  -DFLORAVIA_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target floravia_tests assets
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest -L unit -j"$jobs" --output-on-failure)

if ls fuzz/*_fuzz.cpp >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DFLORAVIA_FUZZ=ON -DFLORAVIA_TESTS=OFF \
    -DFLORAVIA_BENCHMARKS=OFF -DFLORAVIA_ASSETS=OFF >/dev/null
  cmake --build build-fuzz -j"$jobs"
  for f in build-fuzz/fuzz/*_fuzz; do
    "$f" -runs=20000 -max_len=4096 >/dev/null 2>&1 || { echo "fuzz target $f failed"; exit 1; }
    echo "fuzz: $(basename "$f") ok"
  done
fi
