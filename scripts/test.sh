#!/usr/bin/env bash
# Installs what is missing, builds the game and runs every test: once in an optimised build,
# once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs="$(nproc)"
# On a CI machine each extra build folder goes once its checks have passed, to spare the disk.
done_with() { if [ "${CI:-}" = true ]; then rm -rf "$1"; fi; }

bash scripts/build.sh build
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 600)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
bash scripts/build.sh build-sanitize -DAT_SANITIZE=ON -DAT_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
# The GL driver (Mesa) is unloaded before the leak check runs and leaves its own allocations
# behind under an unknown module, so the tests that open a window run without leak detection.
gl_tests='^(Render|Window|Screenshot|ProgramCache|gl\.)'
(cd build-sanitize && ctest --output-on-failure --parallel "$jobs" --timeout 900 -E "$gl_tests")
(cd build-sanitize && ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" ctest --output-on-failure --parallel "$jobs" --timeout 900 -R "$gl_tests")
done_with build-sanitize
# A short fuzzing pass of each harness with a fixed seed, so it repeats from run to run (the long,
# randomly seeded runs are tests/fuzz/run.sh by hand).
if command -v clang++-14 > /dev/null || command -v clang++ > /dev/null; then
  FUZZ_SEED=1 FUZZ_BUILD_JOBS="$jobs" bash tests/fuzz/run.sh 20
  done_with build-fuzz
fi
# The benchmarks in a Release build, compiled but not run, so an optimised build that breaks
# (warnings the optimiser finds) shows here.
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release
done_with build-release

# The web build and its browser test (headless Chromium), in build-web apart from the desktop
# builds and after their tests: in CI, which installs the web toolchain, and wherever Debian's
# emscripten is installed. AT_WEB_TEST=0 leaves it out; AT_WEB_TEST=1 asks for it anywhere.
if [ "${AT_WEB_TEST:-}" = 1 ] || { [ "${AT_WEB_TEST:-}" != 0 ] && { [ "${CI:-}" = true ] || [ -x /usr/bin/emcc ]; }; }; then
  bash scripts/web.sh --build-only
  /usr/bin/python3 tests/web/browser_test.py build-web/game/web
fi
echo "All tests passed."
