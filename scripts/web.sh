#!/usr/bin/env bash
# Builds the game for the web (Debian's emscripten, libraries from scripts/web-deps.sh) into
# build-web/game/web (what ships) and build-web/game/web-scenarios (the same game with the
# scenario files, for the browser tests) and serves the shipped page on 127.0.0.1, each file
# in its precompressed form (brotli or gzip) where the browser takes it:
#   scripts/web.sh [--build-only] [--port N]
# Query string: ?scene=NAME starts on a scene; in web-scenarios/, ?scenario=e2e/sheep_level1
# runs a packed scenario (tests/e2e, tests/game/scenarios, tests/web/scenarios) and prints its
# result on the console.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
port=8018
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port) port="$2"; shift ;;
    *) echo "usage: scripts/web.sh [--build-only] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
bash scripts/web-deps.sh build-web
source scripts/web-env.sh
prefix="$PWD/build-web/deps/prefix"
if [ ! -f build-web/game/build.ninja ]; then
  emcmake cmake -S . -B build-web/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" \
    > build-web/game.configure.log 2>&1 || { cat build-web/game.configure.log; exit 1; }
fi
cmake --build build-web/game --parallel "$(nproc)"
out="build-web/game/web"
echo "Built $out: $(du -h "$out/animal-transport.wasm" | cut -f1) wasm, $(du -h "$out/animal-transport.data" | cut -f1) data"
[ "$serve" = 1 ] || exit 0
echo "Open http://127.0.0.1:$port/web/index.html  (scenarios: /web-scenarios/index.html?scenario=...; Ctrl-C stops the server)"
exec /usr/bin/python3 scripts/web_server.py build-web/game "$port"
