#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh DIR [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"
shift
# The configure log stays inside the build folder, out of the repository's tree.
mkdir -p "$dir"
log="$dir/configure.log"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > "$log" 2>&1 || { cat "$log"; exit 1; }
cmake --build "$dir" --parallel "$(nproc)"
