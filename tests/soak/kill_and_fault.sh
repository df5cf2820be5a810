#!/usr/bin/env bash
# A bounded soak of the save store in the real game: the autopilot plays the truck campaigns'
# levels in order on one data folder, each run killed with SIGKILL at a random moment, and
# every third run started under a fault of the moment (the write-ahead log a folder, the
# shared-memory index a dangling link, no room to grow a file). After every run the store is
# checked: it passes SQLite's integrity check, nothing was moved aside, and no unlocked-level
# count ever went down (the levels are played in order, so they only rise).
#   tests/soak/kill_and_fault.sh GAME [ROUNDS] [SEED]
set -uo pipefail
game="$1"
rounds="${2:-120}"
RANDOM="${3:-2027}"
cd "$(dirname "$0")/../.."
work="$(mktemp -d)"
data="$work/data"
mkdir -p "$data"
trap 'rm -rf "$work"' EXIT

campaigns=(Sheep:MSheep:SLevel:SUnlockLevels Cow:MCow:CLevel:CUnlockLevels Deer:MDeer:DLevel:DUnlockLevels
           Horse:MHorse:HLevel:HUnlockLevels Lion:MLion:LLevel:LUnlockLevels Dog:MDog:DogLevel:DogUnlockLevels)
flags=(MHorse MLion MSheep MCow MDeer MDog)
declare -A best    # unlock key -> highest count seen in the store
kills=0 faults=0 completed=0 played_under_fault=0 lost=0 damaged=0 step=0

read_counts() {  # key value lines of the unlock counts, from the store as it lies
  sqlite3 -readonly "$data/save.db" "SELECT key, value FROM ints WHERE key LIKE '%UnlockLevels'" 2>/dev/null | tr '|' ' '
}

# How long a level takes here: the kills land anywhere from the start to about the end of one.
printf 'set-int MSheep 1\nset-int SLevel 1\nload Gameplay\nframes 1\nautopilot 300\n' > "$work/time.scenario"
start=$(date +%s%N)
"$game" --headless --data-dir "$work/timing" --scenario "$work/time.scenario" > /dev/null 2>&1
window_ms=$(( ($(date +%s%N) - start) / 1000000 ))
(( window_ms < 100 )) && window_ms=100

for ((round = 1; round <= rounds; ++round)); do
  IFS=: read -r name flag level_key unlock_key <<< "${campaigns[$(( (step / 5) % 6 ))]}"
  level=$(( step % 5 + 1 ))
  {
    for f in "${flags[@]}"; do echo "set-int $f $([ "$f" = "$flag" ] && echo 1 || echo 0)"; done
    echo "set-int $level_key $level"
    echo "load Gameplay"
    echo "frames 1"
    echo "autopilot 300"
    echo "expect-int $unlock_key $((level + 1))"
  } > "$work/play.scenario"

  fault=none
  if (( round % 3 == 0 )); then
    # The killed run's last frames may still be only in the write-ahead log: fold them into the
    # file first, so that replacing the log's side files takes no saved value with it.
    [ -e "$data/save.db" ] && sqlite3 "$data/save.db" "PRAGMA wal_checkpoint(TRUNCATE)" > /dev/null 2>&1
    case $(( (round / 3) % 3 )) in
      0) fault=wal-folder; rm -f "$data/save.db-wal"; mkdir -p "$data/save.db-wal" ;;
      1) fault=shm-link; rm -f "$data/save.db-shm"; ln -s "$work/nowhere/index" "$data/save.db-shm" ;;
      2) fault=disk-full ;;
    esac
    faults=$((faults + 1))
  fi
  limit=unlimited
  [ "$fault" = disk-full ] && limit=0
  ( ulimit -f "$limit"; trap '' XFSZ; exec "$game" --headless --data-dir "$data" --scenario "$work/play.scenario" ) \
    > "$work/run.log" 2>&1 &
  pid=$!
  # A kill somewhere between the start-up and the end of the level (or after it).
  delay=$(( (RANDOM * 32768 + RANDOM) % window_ms ))
  sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
  if kill -9 "$pid" 2> /dev/null; then kills=$((kills + 1)); fi
  wait "$pid" 2> /dev/null
  code=$?
  case "$fault" in
    wal-folder) rm -rf "$data/save.db-wal" ;;
    shm-link) rm -f "$data/save.db-shm" ;;
  esac
  if [ "$code" -eq 0 ] && [ "$fault" = none ]; then
    completed=$((completed + 1))
    step=$((step + 1))
  elif [ "$code" -eq 0 ]; then
    played_under_fault=$((played_under_fault + 1))  # the level played on, unsaved
  fi

  if ls "$data" | grep -q corrupt; then
    echo "round $round ($fault): the store was moved aside"
    damaged=$((damaged + 1))
    break
  fi
  [ -e "$data/save.db" ] || continue  # killed before the store was made
  check=$(sqlite3 -readonly "$data/save.db" "PRAGMA integrity_check" 2>&1)
  if [ "$check" != ok ]; then
    echo "round $round ($fault): integrity check: $check"
    damaged=$((damaged + 1))
  fi
  while read -r key value; do
    [ -z "$key" ] && continue
    if [ -n "${best[$key]:-}" ] && [ "$value" -lt "${best[$key]}" ]; then
      echo "round $round ($fault): $key went down from ${best[$key]} to $value"
      lost=$((lost + 1))
    fi
    if [ -z "${best[$key]:-}" ] || [ "$value" -gt "${best[$key]}" ]; then best[$key]=$value; fi
  done < <(read_counts)
done

echo "soak: $((round > rounds ? rounds : round)) runs (kills within ${window_ms} ms of a start), $kills SIGKILLs, $faults runs under a fault, $completed levels completed and saved, $played_under_fault completed under a fault, $lost values lost, $damaged damaged stores"
for key in "${!best[@]}"; do echo "  $key ${best[$key]}"; done | sort
[ "$lost" -eq 0 ] && [ "$damaged" -eq 0 ]
