#!/bin/sh
# Every command line the game cannot run ends at once with exit code 2 and one line on stderr
# saying what is wrong: usage errors, frame times and counts out of range, scenario files that
# are not files or too large, and a window with no display to open it on.
#   usage_errors.sh GAME WORKDIR
game="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work/data" || exit 1
mkfifo "$work/fifo" || exit 1
head -c 1100000 /dev/zero | tr '\0' '#' > "$work/big.scenario"
printf 'seconds 1\n' > "$work/one-second.scenario"
printf 'seconds 0x10\n' > "$work/hex.scenario"
failed=0
check() {  # expected-text, then the arguments
  want="$1"
  shift
  run "$want" "$game" "$@"
}
run() {  # expected-text, then the whole command
  want="$1"
  shift
  err=$(timeout 20 "$@" 2>&1 >/dev/null)
  code=$?
  lines=$(printf '%s\n' "$err" | grep -c .)
  if [ "$code" -ne 2 ] || [ "$lines" -ne 1 ] || ! printf '%s' "$err" | grep -qF -- "$want"; then
    echo "FAIL: $* -> exit $code, $lines line(s): $err"
    failed=1
  fi
}
h="--headless --data-dir $work/data"
check "--dt must be a number of seconds from 0.000001 to 1" $h --dt -1
check "--dt must be a number of seconds" $h --dt nan
check "--dt must be a number of seconds" $h --dt inf
check "--dt must be a number of seconds" $h --dt 1e-300
check "--dt must be a number of seconds" $h --dt 1e-7
check "--dt must be a number of seconds" $h --dt 5
check "Could not convert" $h --dt abc
check "--frames must be a whole number from 0 to 216000" $h --frames -5
check "--frames must be a whole number from 0 to 216000" $h --frames -1
check "--frames must be a whole number from 0 to 216000" $h --frames 2147483647
check "Could not convert: --frames = 1e3" $h --frames 1e3
check "The following argument was not expected: --fly" $h --fly
check "The following argument was not expected: extra" $h extra
check "not a regular file" $h --scenario /dev/zero
check "not a regular file" $h --scenario "$work/fifo"
check "a folder, not a file" $h --scenario "$work"
check "larger than the 1048576" $h --scenario "$work/big.scenario"
check "No such file" $h --scenario "$work/missing.scenario"
check "the time in seconds must be a number, found \"0x10\"" $h --scenario "$work/hex.scenario"
check "would run more than 864000 frames" $h --dt 0.000001 --scenario "$work/one-second.scenario"
# No display: a clear error instead of a window nobody sees (SDL with no fallback driver fails
# to start its video instead, with the same advice).
mkdir -m 700 "$work/runtime"
run "(use --headless to run without one)" \
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=dummy "$game" --frames 1 --data-dir "$work/data"
[ "$failed" -eq 0 ] && echo "all usage errors exit 2 with one line"
exit "$failed"
