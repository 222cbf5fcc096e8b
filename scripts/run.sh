#!/usr/bin/env bash
# Installs what the build needs, builds Kestrova (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKESTROVA_TESTS=OFF -DKESTROVA_BENCH=ON
cmake --build build/release
exec ./build/release/src/kestrova "$@"
