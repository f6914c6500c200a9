#!/usr/bin/env bash
# Installs what is missing, builds a normal and a sanitizer configuration and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")"
cmake/install-deps.sh
# A compiler cache keyed on paths relative to the tree, so a fresh clone elsewhere reuses it.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KIVO_HEADLESS=1
jobs=$(nproc)
status=0
for cfg in release asan; do
  extra=()
  [ "$cfg" = asan ] && extra=(-DKIVO_SANITIZE=ON)
  cmake -S . -B "build/$cfg" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
  cmake --build "build/$cfg" -j "$jobs"
  echo "== tests: $cfg =="
  ctest --test-dir "build/$cfg" -j "$jobs" --output-on-failure --timeout 600 || status=1
done
exit $status
