#!/usr/bin/env bash
# Installs what is missing, builds the game and runs every test: once in an optimised build,
# once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs="$(nproc)"

bash scripts/build.sh build
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 600)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
bash scripts/build.sh build-sanitize -DAT_SANITIZE=ON -DAT_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd build-sanitize && ctest --output-on-failure --parallel "$jobs" --timeout 900)
echo "All tests passed."
