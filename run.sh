#!/usr/bin/env bash
# Sets up, builds and starts Floravia.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target floravia floravia-alt assets
exec build/Floravia.app/Contents/MacOS/floravia
