#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang) and runs each for a while:
#   bash tests/fuzz/run.sh [SECONDS] [scene|scenario|store ...]
# SECONDS per harness (default 60); FUZZ_SEED=N fixes libFuzzer's seed. The corpus grows in build-fuzz/corpus/NAME and is kept for
# the next run; a finding is written to build-fuzz/findings/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -eq 0 ] && harnesses=(scene scenario store)
dir="${FUZZ_BUILD_DIR:-build-fuzz}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"

if [ ! -f "$dir/build.ninja" ]; then
  mkdir -p "$dir"
  cc="$(command -v clang-14 || command -v clang)"
  cxx="$(command -v clang++-14 || command -v clang++)"
  CC="$cc" CXX="$cxx" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAT_FUZZ=ON -DAT_BENCH=OFF \
    > "$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
fi
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$dir" --parallel "$jobs" --target "${targets[@]}" fuzz_store_seeds

mkdir -p "$dir/findings"
for h in "${harnesses[@]}"; do
  corpus="$dir/corpus/$h"
  seeds="$dir/seeds/$h"
  mkdir -p "$corpus" "$seeds"
  case "$h" in
    scene)
      cp content/scenes/*.json content/prefabs/*.json tests/scene/fixtures/scenes/*.json "$seeds/"
      options=(-max_len=65536 -dict=tests/fuzz/scene.dict) ;;
    scenario)
      cp tests/e2e/*.scenario tests/screenshots/*.scenario tests/app/*.scenario "$seeds/"
      find tests/game -name '*.scenario' -exec cp {} "$seeds/" \;
      options=(-max_len=16384 -dict=tests/fuzz/scenario.dict) ;;
    store)
      "$dir/tests/fuzz/fuzz_store_seeds" "$seeds"
      options=(-max_len=65536) ;;
    *)
      echo "unknown harness $h (scene, scenario, store)"
      exit 2 ;;
  esac
  echo "== fuzz_$h for ${seconds}s"
  set +e
  # FUZZ_SEED makes a run repeat the same mutations (the short pass of the test suite sets it).
  if [ -n "${FUZZ_SEED:-}" ]; then options+=(-seed="$FUZZ_SEED"); fi
  "$dir/tests/fuzz/fuzz_$h" "${options[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/$h-" "$corpus" "$seeds" > "$dir/fuzz_$h.log" 2>&1
  rc=$?
  set -e
  grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|Done [0-9]+ runs|stat::(number_of_executed_units|peak_rss_mb))' "$dir/fuzz_$h.log" || true
  if [ "$rc" -ne 0 ]; then
    tail -n 40 "$dir/fuzz_$h.log"
    echo "fuzz_$h found a problem: see $dir/fuzz_$h.log and $dir/findings/"
    exit 1
  fi
done
