#!/usr/bin/env bash
# Installs the web toolchain (Debian's emscripten; brotli, fonttools and opus-tools for the shipped files,
# plus chromium, chromedriver and selenium for the browser test) and builds the game's libraries for WebAssembly from Debian's own source
# packages into a prefix under the web build folder: scripts/web-deps.sh [BUILD_DIR]
# (default build-web; the prefix is BUILD_DIR/deps/prefix).
#
# Idempotent: installed packages and finished libraries are kept, so a second run does nothing.
# Source packages are fetched with a private apt configuration (its own deb-src list, package
# lists and cache under BUILD_DIR/deps/apt), so the system's apt sources are never changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${1:-build-web}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
deps="$build/deps"
prefix="$deps/prefix"
src="$deps/src"
jobs="$(nproc)"

# Debian packages: the toolchain, the browser test, and the host tools that make SQLite's
# single-file source. The game's header-only libraries come from the desktop packages.
packages=(
  emscripten node-acorn binaryen dpkg-dev tcl
  chromium chromium-driver python3-selenium python3-pil brotli python3-fonttools opus-tools
  cmake ninja-build libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

source "$root/scripts/web-env.sh"

mkdir -p "$prefix/include" "$prefix/lib" "$src"
stamp() { echo "$prefix/.done-$1"; }

# apt-get with a private source list holding the system's Debian entries as deb-src.
apt_private() {
  local a="$deps/apt"
  apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$a/sources.list.d" \
    -o Dir::State::Lists="$a/lists" -o Dir::Cache="$a/cache" -o APT::Sandbox::User=root \
    -o Debug::NoLocking=1 "$@"
}
apt_ready=0
prepare_apt() {
  [ "$apt_ready" = 1 ] && return
  local a="$deps/apt"
  rm -rf "$a"
  mkdir -p "$a/sources.list.d" "$a/lists/partial" "$a/cache/archives/partial"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$a/sources.list.d/debian-src.sources"
  fi
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$a/sources.list.d/debian-src.list"
  fi
  echo "Reading Debian's source package lists"
  apt_private update -qq
  apt_ready=1
}
# fetch PACKAGE: unpacks Debian's source package into $src/PACKAGE (once).
fetch() {
  local pkg="$1"
  [ -d "$src/$pkg" ] && return
  prepare_apt
  local tmp="$src/.fetch-$pkg"
  rm -rf "$tmp" && mkdir -p "$tmp"
  (cd "$tmp" && apt_private source -qq "$pkg" > /dev/null)
  local dir
  dir="$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  [ -n "$dir" ] || { echo "apt-get source $pkg unpacked nothing" >&2; exit 1; }
  mv "$dir" "$src/$pkg"
  rm -rf "$tmp"
}

emcmake_build() {  # emcmake_build NAME SOURCE_DIR [cmake options...]
  local name="$1" dir="$2"
  shift 2
  emcmake cmake -S "$dir" -B "$deps/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" > "$deps/$name.configure.log" 2>&1 \
    || { cat "$deps/$name.configure.log"; exit 1; }
}

# SDL2: static, no threads (the page runs on the browser's main thread).
if [ ! -f "$(stamp sdl2)" ]; then
  fetch libsdl2
  echo "Building SDL2 for the web (configuring takes a few minutes)"
  emcmake_build sdl2 "$src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
  cmake --build "$deps/build-sdl2" --parallel "$jobs" > /dev/null
  cmake --install "$deps/build-sdl2" > /dev/null
  touch "$(stamp sdl2)"
fi

# Bullet: the four libraries the game and CMake's FindBullet need.
if [ ! -f "$(stamp bullet)" ]; then
  fetch bullet
  echo "Building Bullet for the web"
  emcmake_build bullet "$src/bullet" -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=OFF
  cmake --build "$deps/build-bullet" --parallel "$jobs" \
    --target LinearMath BulletCollision BulletDynamics BulletSoftBody > /dev/null
  for lib in LinearMath BulletCollision BulletDynamics BulletSoftBody; do
    cp "$(find "$deps/build-bullet" -name "lib$lib.a" | head -n 1)" "$prefix/lib/"
  done
  rm -rf "$prefix/include/bullet" && mkdir -p "$prefix/include/bullet"
  (cd "$src/bullet/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  touch "$(stamp bullet)"
fi

# SQLite: the source package has no single-file source; make it on the host, compile it with emcc.
if [ ! -f "$(stamp sqlite)" ]; then
  fetch sqlite3
  echo "Building SQLite for the web"
  sq="$deps/build-sqlite"
  rm -rf "$sq" && mkdir -p "$sq"
  (cd "$sq" && "$src/sqlite3/configure" --disable-tcl > configure.log 2>&1 && make sqlite3.c > make.log 2>&1) \
    || { tail -n 30 "$sq"/*.log; exit 1; }
  emcc -O2 -c "$sq/sqlite3.c" -o "$sq/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0
  emar rcs "$prefix/lib/libsqlite3.a" "$sq/sqlite3.o"
  cp "$sq/sqlite3.h" "$prefix/include/"
  touch "$(stamp sqlite)"
fi

# fmt
if [ ! -f "$(stamp fmt)" ]; then
  fetch fmtlib
  echo "Building fmt for the web"
  emcmake_build fmt "$src/fmtlib" -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON
  cmake --build "$deps/build-fmt" --parallel "$jobs" > /dev/null
  cmake --install "$deps/build-fmt" > /dev/null
  touch "$(stamp fmt)"
fi

# Header-only libraries: GLM, nlohmann-json and stb, with their CMake files, copied from the
# Debian packages (adding the system include folder itself would break emscripten's sysroot).
if [ ! -f "$(stamp headers)" ]; then
  rm -rf "$prefix/include/glm" "$prefix/include/nlohmann" "$prefix/include/stb" "$prefix/share/cmake"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/include/glm /usr/include/nlohmann /usr/include/stb "$prefix/include/"
  cp -r /usr/share/cmake/glm /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  touch "$(stamp headers)"
fi

# The private apt lists are only needed while fetching.
rm -rf "$deps/apt"
echo "Web libraries ready in $prefix"
