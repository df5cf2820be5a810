#!/bin/sh
# Installs the build into a fresh prefix and starts the installed game from another folder:
# it must find its content and fonts in the prefix, play a few frames of the menu and of a
# level headless, and come with a valid desktop entry, metainfo and man page.
#   installed_game.sh BUILD_DIR WORK_DIR
set -eu
build="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/elsewhere"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"
game="$prefix/bin/animal-transport"
share="$prefix/share"
for f in "$game" "$share/animal-transport/content/scene_list.json" "$share/animal-transport/fonts/DejaVuSans.ttf" \
         "$share/applications/io.animaltransport.Game.desktop" "$share/metainfo/io.animaltransport.Game.metainfo.xml" \
         "$share/icons/hicolor/scalable/apps/io.animaltransport.Game.svg"; do
  [ -e "$f" ] || { echo "not installed: $f"; exit 1; }
done
if command -v help2man > /dev/null; then
  [ -s "$share/man/man6/animal-transport.6" ] || { echo "no man page"; exit 1; }
  grep -q -- "headless" "$share/man/man6/animal-transport.6" || { echo "the man page lacks the options"; exit 1; }
fi
[ ! -e "$share/animal-transport/content/sounds/README.md" ] || { echo "notes installed with the content"; exit 1; }
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$share/metainfo/io.animaltransport.Game.metainfo.xml"
fi
grep -q '^Exec=animal-transport$' "$share/applications/io.animaltransport.Game.desktop"

# From another folder, with no content there and the variable unset.
cd "$work/elsewhere"
cat > level.scenario <<'SCENARIO'
load MainMenu
frames 5
expect-scene MainMenu
set-int MSheep 1
set-int SLevel 1
load Gameplay
frames 30
expect-scene Gameplay
SCENARIO
out=$(env -u AT_CONTENT_DIR "$game" --headless --verbose --data-dir "$work/data" --scenario level.scenario 2>&1) || {
  echo "$out"; echo "the installed game failed"; exit 1; }
echo "$out" | grep -q "content from $share/animal-transport/content" || {
  echo "$out" | head -20; echo "the installed game did not use its own content"; exit 1; }
echo "installed game: ok"
