#!/usr/bin/env bash
# DVD-to-video benchmark: one DVD image of MINUTES minutes (default 10) converted to MP4
# through `orvalis-cli to-video`, and through the plain commands a person would type
# (extract the image with 7z, then ffmpeg on the title files joined with its concat input),
# in the same run on the same image. Reports both wall times, their ratio, and the peak
# disk use of each one's work folder (the extracted image) and their ratio.
# usage: bench/to_video/run.sh [BUILD_DIR]   (default: $ORVALIS_BUILD, else build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-${ORVALIS_BUILD:-$here/../../build}}" && pwd)"
cli="$build/bin/orvalis-cli"
[ -x "$cli" ] || { echo "run.sh: $cli is missing; build the orvalis-cli target" >&2; exit 1; }
minutes="${MINUTES:-10}"
seconds=$((minutes * 60))

scratch="$(mktemp -d)"
watcher=""
trap '[ -n "$watcher" ] && kill "$watcher" 2>/dev/null; rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data"
export ORVALIS_SHELL_OPEN=/bin/true

echo "== making a ${minutes}-minute DVD image"
ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=720x480:rate=30000/1001:duration=$seconds" \
  -f lavfi -i "sine=duration=$seconds" -target ntsc-dvd "$scratch/title.mpg"
VIDEO_FORMAT=NTSC dvdauthor -o "$scratch/dvd" -t "$scratch/title.mpg" >/dev/null 2>&1
VIDEO_FORMAT=NTSC dvdauthor -o "$scratch/dvd" -T >/dev/null 2>&1
rm -f "$scratch/title.mpg"
genisoimage -quiet -dvd-video -o "$scratch/dvd.iso" "$scratch/dvd"
rm -rf "$scratch/dvd"
echo "image: $(stat -c %s "$scratch/dvd.iso") bytes"

# Samples the bytes below the given folders every 200 ms into a file until killed; the
# largest sample is the peak.
watch_folders() {
  local out="$1"; shift
  while true; do
    local total=0
    for f in "$@"; do
      [ -d "$f" ] && total=$((total + $(du -sb "$f" 2>/dev/null | cut -f1)))
    done
    echo "$total" >> "$out"
    sleep 0.2
  done
}
peak_of() { sort -n "$1" | tail -1; }
now() { date +%s.%N; }

# The program's work folder is in its application-data folder or at the root of the
# writable file system with the most free space: watch every place it may be.
candidates=("$XDG_DATA_HOME/Orvalis/Tessaly_tmp_backup")
while read -r target; do candidates+=("${target%/}/Tessaly_tmp_backup"); done < <(findmnt -rn -o TARGET)
before=0
for f in "${candidates[@]}"; do [ -d "$f" ] && before=$((before + $(du -sb "$f" | cut -f1))); done

echo "== orvalis-cli to-video"
mkdir -p "$scratch/ours"
watch_folders "$scratch/ours.du" "${candidates[@]}" & watcher=$!
start=$(now)
"$cli" to-video "$scratch/dvd.iso" --format MP4 --out "$scratch/ours" 2>/dev/null
ours_time=$(echo "$(now) - $start" | bc)
kill "$watcher"; wait "$watcher" 2>/dev/null || true; watcher=""
ours_disk=$(( $(peak_of "$scratch/ours.du") - before ))
ours_video=$(ls "$scratch/ours"/*.MP4)

echo "== 7z x, then ffmpeg on the joined title files"
mkdir -p "$scratch/plain"
watch_folders "$scratch/plain.du" "$scratch/plain/work" & watcher=$!
start=$(now)
7z x -y "$scratch/dvd.iso" -o"$scratch/plain/work" >/dev/null
vobs=$(ls "$scratch/plain/work/VIDEO_TS"/VTS_*_[1-9].VOB | tr '\n' '|')
ffmpeg -nostdin -v error -y -i "concat:$vobs" -c:v libx264 -c:a aac "$scratch/plain/out.mp4"
plain_time=$(echo "$(now) - $start" | bc)
kill "$watcher"; wait "$watcher" 2>/dev/null || true; watcher=""
plain_disk=$(peak_of "$scratch/plain.du")

duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
printf '%-34s %10s %16s %12s\n' "" "wall s" "peak work bytes" "video s"
printf '%-34s %10.1f %16d %12.1f\n' "orvalis-cli to-video" "$ours_time" "$ours_disk" "$(duration "$ours_video")"
printf '%-34s %10.1f %16d %12.1f\n' "7z x + ffmpeg concat" "$plain_time" "$plain_disk" "$(duration "$scratch/plain/out.mp4")"
printf 'ratio (orvalis / plain): wall %.3f, peak work-folder disk %.3f\n' \
  "$(echo "$ours_time / $plain_time" | bc -l)" "$(echo "$ours_disk / $plain_disk" | bc -l)"
