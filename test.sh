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
  # Each starts from its seeds in fuzz/corpus/<target>/ (made by
  # fuzz/make_corpus.sh); what it finds on the way goes to a scratch folder.
  for f in build-fuzz/fuzz/*_fuzz; do
    name=$(basename "$f" _fuzz)
    found=$(mktemp -d)
    "$f" -runs=20000 -max_total_time=30 "$found" "fuzz/corpus/$name" >/dev/null 2>&1 ||
      { echo "fuzz target $f failed"; rm -rf "$found"; exit 1; }
    rm -rf "$found"
    echo "fuzz: $(basename "$f") ok"
  done
fi
