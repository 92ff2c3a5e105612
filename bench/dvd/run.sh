#!/usr/bin/env bash
# A DVD-Video image of the same video made two ways in the same run: by `orvalis-cli dvd
# --mode iso`, and by the commands a person types by hand (ffmpeg -target ntsc-dvd,
# dvdauthor, genisoimage -dvd-video). Shows the wall time of each, their ratio, and the peak
# disk use of each one's folders (work folder, DVD folder and image), sampled every 0.2 s.
# Rounds alternate which of the two goes first; the table shows the mean of the rounds.
#
#   bench/dvd/run.sh        VIDEO_SECONDS (default 600: ten minutes of 640x360 video with sound),
#                           ROUNDS (default 2), ORVALIS_BUILD
set -euo pipefail
BUILD="${ORVALIS_BUILD:-$(cd "$(dirname "$0")/../.." && pwd)/build}"
CLI="$BUILD/bin/orvalis-cli"
[ -x "$CLI" ] || { echo "dvd: build orvalis-cli first ($CLI)"; exit 1; }
SECONDS_OF_VIDEO="${VIDEO_SECONDS:-600}"
ROUNDS="${ROUNDS:-2}"
WORK="$(mktemp -d /var/tmp/orvalis-dvd-bench.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

echo "making $SECONDS_OF_VIDEO s of 640x360 video with sound"
ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=640x360:rate=25:duration=$SECONDS_OF_VIDEO" \
  -f lavfi -i "sine=duration=$SECONDS_OF_VIDEO" -shortest -c:v mpeg4 -q:v 4 -c:a aac "$WORK/source.mp4"

# Runs a command while sampling the bytes under a folder; prints "seconds peak-bytes".
measure() {
  local folder=$1 peak=0 used start end pid
  shift
  start=$(date +%s.%N)
  "$@" >"$WORK/last.log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    used=$(du -sb "$folder" 2>/dev/null | cut -f1 || echo 0)
    [ "${used:-0}" -gt "$peak" ] && peak=$used
    sleep 0.2
  done
  wait "$pid" || { cat "$WORK/last.log" >&2; return 1; }
  end=$(date +%s.%N)
  used=$(du -sb "$folder" | cut -f1)
  [ "$used" -gt "$peak" ] && peak=$used
  awk -v a="$start" -v b="$end" -v p="$peak" 'BEGIN { printf "%.2f %d\n", b - a, p }'
}

by_hand() {
  local dir=$1
  ffmpeg -nostdin -v error -y -i "$WORK/source.mp4" -target ntsc-dvd -threads 4 "$dir/title.mpg"
  VIDEO_FORMAT=NTSC dvdauthor -o "$dir/dvd" -t "$dir/title.mpg"
  VIDEO_FORMAT=NTSC dvdauthor -o "$dir/dvd" -T
  genisoimage -quiet -dvd-video -V DVD -o "$dir/dvd.iso" "$dir/dvd"
}

# The program's work folder lies under its data folder, here inside the measured folder.
program() {
  rm -rf "$WORK/orvalis" && mkdir -p "$WORK/orvalis/data" "$WORK/orvalis/out"
  measure "$WORK/orvalis" env XDG_DATA_HOME="$WORK/orvalis/data" XDG_CACHE_HOME="$WORK/orvalis/cache" \
    "$CLI" --quiet dvd --mode iso --out "$WORK/orvalis/out" "$WORK/source.mp4"
}
hand() {
  rm -rf "$WORK/hand" && mkdir -p "$WORK/hand"
  measure "$WORK/hand" by_hand "$WORK/hand"
}
cli_s=0 cli_peak=0 hand_s=0 hand_peak=0
for round in $(seq 1 "$ROUNDS"); do
  if [ $((round % 2)) -eq 1 ]; then
    read -r a b < <(program); read -r c d < <(hand)
  else
    read -r c d < <(hand); read -r a b < <(program)
  fi
  echo "round $round: orvalis ${a}s, by hand ${c}s (load $(cut -d' ' -f1 /proc/loadavg))"
  cli_s=$(awk -v x="$cli_s" -v y="$a" -v n="$ROUNDS" 'BEGIN { printf "%.2f", x + y / n }')
  hand_s=$(awk -v x="$hand_s" -v y="$c" -v n="$ROUNDS" 'BEGIN { printf "%.2f", x + y / n }')
  [ "$b" -gt "$cli_peak" ] && cli_peak=$b
  [ "$d" -gt "$hand_peak" ] && hand_peak=$d
done

mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
printf '%-28s %10s %14s\n' "" "seconds" "peak MiB"
printf '%-28s %10s %14s\n' "orvalis-cli dvd --mode iso" "$cli_s" "$(mib "$cli_peak")"
printf '%-28s %10s %14s\n' "by hand" "$hand_s" "$(mib "$hand_peak")"
awk -v a="$cli_s" -v b="$hand_s" -v c="$cli_peak" -v d="$hand_peak" \
  'BEGIN { printf "ratio (orvalis / by hand): time %.2f, peak disk %.2f\n", a / b, c / d }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
