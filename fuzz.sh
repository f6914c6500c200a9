#!/usr/bin/env bash
# ./fuzz.sh [SECONDS] [TARGET...]: builds the libFuzzer harnesses with clang (build/fuzz) and runs
# each for SECONDS (default 60), as many at once as the machine has cores. TARGET is a reader name
# (fuzz/<reader>_fuzz.cpp); none means all of them. Prints executions, coverage and every finding
# with its reproducer; exits 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
[ $# -gt 0 ] && shift
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: ./fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi
cmake/install-deps.sh
# A compiler cache keyed on paths relative to the tree, so a fresh clone elsewhere reuses it.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KIVO_HEADLESS=1
build=$PWD/build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_FUZZ=ON >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do
    n=$(basename "$f" .cpp)
    targets+=("${n%_fuzz}")
  done
fi
build_targets=()
for t in "${targets[@]}"; do
  [ -f "fuzz/${t}_fuzz.cpp" ] || { echo "no harness fuzz/${t}_fuzz.cpp" >&2; exit 2; }
  build_targets+=("${t}_fuzz")
done
cmake --build "$build" -j "$(nproc)" --target "${build_targets[@]}"

runs=$build/fuzz/runs
run_one() {
  local t=$1 dir=$runs/$1
  rm -rf "$dir/findings" "$dir/log"
  mkdir -p "$dir/corpus" "$dir/findings"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$dir/findings/")
  [ -f "fuzz/dict/$t.dict" ] && args+=(-dict="$PWD/fuzz/dict/$t.dict")
  # Absolute paths: a harness may change the working folder.
  local dirs=("$dir/corpus" "$build/fuzz/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && dirs+=("$PWD/fuzz/regressions/$t")
  "$build/bin/${t}_fuzz" "${args[@]}" "${dirs[@]}" >"$dir/log" 2>&1 || true
}
echo "== fuzzing ${targets[*]} for ${seconds} s each =="
jobs=$(nproc)
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$t" &
done
wait

status=0
printf '%-16s %12s %10s %8s  %s\n' harness executions exec/s cov findings
for t in "${targets[@]}"; do
  dir=$runs/$t
  [ -f "$dir/log" ] || touch "$dir/log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2 || true)
  mapfile -t found < <(find "$dir/findings" -type f | sort)
  printf '%-16s %12s %10s %8s  %s\n' "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${#found[@]}"
  if [ ${#found[@]} -gt 0 ] || [ -z "$execs" ]; then
    status=1
    for f in "${found[@]}"; do echo "  finding: $f (replay: $build/bin/${t}_fuzz $f)"; done
    [ -z "$execs" ] && echo "  the run did not finish; log: $dir/log"
    grep -m 3 -E '^==[0-9]+==ERROR|runtime error|^SUMMARY' "$dir/log" | sed 's/^/  /' || true
  fi
done
exit $status
