#!/usr/bin/env bash
# Peak resident memory and time of an image of many tiny files, against genisoimage -J -R in
# the same run. For each tree size the tree is made once (tiny files, 500 to a folder, two
# folder levels), then each writer runs ROUNDS times in alternating order with the page
# cache warm; the table shows medians, memory per file and the ratios ours/genisoimage.
#
#   bench/fsimage/memory.sh [COUNT...]          (default: 10000 50000 200000)
#
# Environment: ORVALIS_BUILD (default: build), ROUNDS (default: 3), FSIMAGE_BENCH_DIR (work
# folder; default: a new folder under /var/tmp). Everything made is removed at the end.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${ORVALIS_BUILD:-$here/../../build}"
bench="$build/bench/fsimage_bench"
[ -x "$bench" ] || { echo "no $bench: build the fsimage_bench target first" >&2; exit 2; }
for tool in genisoimage python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
rounds="${ROUNDS:-3}"
[ $# -gt 0 ] || set -- 10000 50000 200000

work="${FSIMAGE_BENCH_DIR:-$(mktemp -d /var/tmp/orvalis-fsimage-memory.XXXXXX)}"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

make_tree() {  # folder count
  python3 - "$1" "$2" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = f"{root}/part{i // 50000:03d}/set{(i // 500) % 100:03d}"
    if i % 500 == 0:
        os.makedirs(folder, exist_ok=True)
    with open(f"{folder}/doc_{i:07d}_notes.txt", "w") as f:
        f.write(str(i))
PY
}

# "seconds peak-KiB" of one run; the image goes to a file and is removed afterwards.
measure() {
  local out="$work/image.iso" stats="$work/time.txt"
  /usr/bin/time -f "%e %M" -o "$stats" "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  rm -f "$out"
  cat "$stats"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores; median of $rounds rounds, alternating order"
printf "%9s | %8s %9s %7s | %8s %9s %7s | %8s %9s %7s | %6s %6s %6s %6s\n" files \
  "joliet s" "peak MiB" "B/file" "+udf s" "peak MiB" "B/file" "geniso s" "peak MiB" "B/file" \
  "t j/g" "m j/g" "t a/g" "m a/g"
for count in "$@"; do
  tree="$work/tree$count"
  make_tree "$tree" "$count"
  out="$work/image.iso"
  ours_t=() ours_m=() all_t=() all_m=() gen_t=() gen_m=()
  for round in $(seq "$rounds"); do
    runs=(ours all gen)
    # Alternate who goes first, so that a busy moment does not always hit the same writer.
    if [ $((round % 2)) -eq 0 ]; then runs=(gen all ours); fi
    for who in "${runs[@]}"; do
      case $who in
        ours) read -r t m < <(measure "$bench" "$tree" "$out" 3); ours_t+=("$t"); ours_m+=("$m") ;;
        all) read -r t m < <(measure "$bench" "$tree" "$out" 7); all_t+=("$t"); all_m+=("$m") ;;
        gen) read -r t m < <(measure genisoimage -quiet -J -R -o "$out" "$tree"); gen_t+=("$t"); gen_m+=("$m") ;;
      esac
    done
  done
  rm -rf "$tree"
  awk -v n="$count" -v ot="$(median "${ours_t[@]}")" -v om="$(median "${ours_m[@]}")" \
      -v at="$(median "${all_t[@]}")" -v am="$(median "${all_m[@]}")" \
      -v gt="$(median "${gen_t[@]}")" -v gm="$(median "${gen_m[@]}")" 'BEGIN {
    printf "%9d | %8.2f %9.1f %7.0f | %8.2f %9.1f %7.0f | %8.2f %9.1f %7.0f | %6.2f %6.2f %6.2f %6.2f\n",
      n, ot, om / 1024, om * 1024 / n, at, am / 1024, am * 1024 / n, gt, gm / 1024, gm * 1024 / n,
      ot / gt, om / gm, at / gt, am / gm }'
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "joliet: ISO 9660 + Joliet; +udf: ISO 9660 + Joliet + UDF; geniso: genisoimage -J -R"
echo "B/file: peak resident bytes over the file count; t, m: time and peak-memory ratios to genisoimage"
