#!/bin/sh
# Writes the runner's transcripts of the sample game (one per ending) over the golden files.
#   tests/scenario/golden/regenerate-transcripts.sh [BUILD_DIR]   (default build/release)
# Run from the repository's top folder after building kivo-scenario and the sample.
set -e
build=${1:-build/release}
here=$(dirname "$0")
for n in 1 2 3; do
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KIVO_HEADLESS=1 \
    "$build/bin/kivo-scenario" play "$build/bin/data" --choose $n </dev/null >"$here/sample-choose$n.txt"
done
