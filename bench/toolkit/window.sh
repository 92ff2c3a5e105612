#!/usr/bin/env bash
# Resident memory of the main window once it has started, and the processor time it takes
# while idle, against a plain Qt window with a label of the same size, on the same Qt platform
# (offscreen unless QT_QPA_PLATFORM says otherwise). Rounds alternate the two; the table shows
# medians. SETTLE_SECONDS (3) is the wait after start, IDLE_SECONDS (5) the idle span, ROUNDS (5).
set -euo pipefail
BUILD="${ORVALIS_BUILD:-$(cd "$(dirname "$0")/../.." && pwd)/build}"
PROGRAM="$BUILD/bin/orvalis"
PLAIN="$BUILD/bench/plain_window_bench"
for f in "$PROGRAM" "$PLAIN"; do
  [ -x "$f" ] || { echo "toolkit: build the targets orvalis and plain_window_bench first ($f)"; exit 1; }
done
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
SETTLE="${SETTLE_SECONDS:-3}" IDLE="${IDLE_SECONDS:-5}" ROUNDS="${ROUNDS:-5}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
measure() {  # name program: appends "rss-KiB idle-ticks" to the name's list
  local name=$1 pid rss before after
  "$2" > /dev/null 2>&1 &
  pid=$!
  sleep "$SETTLE"
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  before=$(ticks "$pid")
  sleep "$IDLE"
  after=$(ticks "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rsses[$name]+="$rss "
  idles[$name]+="$((after - before)) "
}
declare -A rsses idles
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq "$ROUNDS"); do
  if [ $((round % 2)) -eq 1 ]; then
    measure main "$PROGRAM"; measure plain "$PLAIN"
  else
    measure plain "$PLAIN"; measure main "$PROGRAM"
  fi
done
median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "platform $QT_QPA_PLATFORM; median of $ROUNDS alternating rounds; load $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
awk -v m="$(median "${rsses[main]}")" -v p="$(median "${rsses[plain]}")" \
    -v mi="$(median "${idles[main]}")" -v pi="$(median "${idles[plain]}")" -v idle="$IDLE" 'BEGIN {
  printf "  main window:         %6.1f MiB resident, %s ticks of CPU in %s s idle\n", m / 1024, mi, idle
  printf "  plain Qt window:     %6.1f MiB resident, %s ticks of CPU in %s s idle\n", p / 1024, pi, idle
  printf "  ratio main / plain:  %.2f\n", m / p
}'
