#!/usr/bin/env bash
# Start to first paint: the time from starting the main window until its first pixels reach
# the X server, against the plain Qt window, on a virtual X server (Xvfb) of its own. The
# probe first_paint_probe.so is preloaded into each program and notes the moment of its first
# image put; the clock starts just before the program is started. Rounds alternate the
# programs; the table shows medians. BASELINE=<an older build's bin/orvalis> adds that program,
# to compare a change with the build before it. ROUNDS (default 9).
set -euo pipefail
BUILD="${ORVALIS_BUILD:-$(cd "$(dirname "$0")/../.." && pwd)/build}"
PROGRAM="$BUILD/bin/orvalis"
PLAIN="$BUILD/bench/plain_window_bench"
PROBE="$BUILD/bench/first_paint_probe.so"
for f in "$PROGRAM" "$PLAIN" "$PROBE"; do
  [ -e "$f" ] || { echo "first paint: build the targets orvalis, plain_window_bench and first_paint_probe first ($f)"; exit 1; }
done
command -v Xvfb > /dev/null || { echo "first paint: Xvfb is missing"; exit 1; }
ROUNDS="${ROUNDS:-9}"
scratch="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$scratch/display" 2> /dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$scratch/display")" QT_QPA_PLATFORM=xcb
export XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

declare -A programs=([main]="$PROGRAM" [plain]="$PLAIN")
names=(main plain)
if [ -n "${BASELINE:-}" ]; then programs[baseline]="$BASELINE"; names+=(baseline); fi
declare -A times
measure() {  # name
  local mark="$scratch/painted" start pid
  rm -f "$mark"
  start=$(date +%s%N)
  FIRST_PAINT_FILE="$mark" LD_PRELOAD="$PROBE" "${programs[$1]}" > /dev/null 2>&1 &
  pid=$!
  for _ in $(seq 200); do [ -s "$mark" ] && break; sleep 0.02; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -s "$mark" ] || { echo "first paint: ${programs[$1]} painted nothing in 4 s"; exit 1; }
  times[$1]+="$((($(cat "$mark") - start) / 1000)) "
}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
measure main  # the first start of all reads the libraries from disk: not counted
times[main]=""
for round in $(seq "$ROUNDS"); do
  if [ $((round % 2)) -eq 1 ]; then order=("${names[@]}"); else order=($(printf '%s\n' "${names[@]}" | tac)); fi
  for name in "${order[@]}"; do measure "$name"; done
done
median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "start to first paint on Xvfb; median of $ROUNDS alternating rounds; load $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after"
for name in "${names[@]}"; do
  printf "  %-10s %7.1f ms\n" "$name" "$(awk -v us="$(median "${times[$name]}")" 'BEGIN { print us / 1000 }')"
done
awk -v m="$(median "${times[main]}")" -v p="$(median "${times[plain]}")" 'BEGIN { printf "  ratio main / plain: %.2f\n", m / p }'
if [ -n "${BASELINE:-}" ]; then
  awk -v m="$(median "${times[main]}")" -v b="$(median "${times[baseline]}")" 'BEGIN { printf "  ratio main / baseline: %.2f\n", m / b }'
fi
