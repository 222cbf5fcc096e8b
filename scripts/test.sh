#!/usr/bin/env bash
# Installs what the build needs, builds the test build (Debug, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test with ctest on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_SANITIZE=ON \
      -DKESTROVA_BENCH=OFF
cmake --build build/test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build/test
exec ctest --output-on-failure -j"$(nproc)"
