#!/usr/bin/env bash
# CopySectors against dd bs=4M iflag=direct, copying the same 1 GiB source in the same run, to
# an image file and to /dev/null. The source is a loop device over a 1 GiB file where loop
# devices can be attached (root), else the file itself, opened the same way. The file behind
# it is read once first, so every copy reads it warm and the figures show each copier's own
# cost. CopySectors takes the SHA-256 of its image as it copies, so dd with
# `openssl dgst -sha256` beside it (the same work) is measured too, and CopySectors without the
# sum (`disk-image --no-checksum`) against plain dd. Rounds alternate the order of the copiers;
# the table shows medians.
#
# A copy to a file is timed until the copier ends. CopySectors has its image on disk by then
# (it writes back as it goes); dd leaves its image in the page cache, so dd conv=fsync (dd
# waiting for its image to reach the disk) is shown too. After each copy the page cache that
# the copy added for the source device (the growth of Buffers in /proc/meminfo; for a plain
# file, what fincore sees of it) and what the image file holds (fincore) are shown.
#
#   bench/imaging/run.sh            ROUNDS (default 5), ORVALIS_BENCH_DIR, ORVALIS_BUILD
set -euo pipefail
BUILD="${ORVALIS_BUILD:-$(cd "$(dirname "$0")/../.." && pwd)/build}"
BENCH="$BUILD/bench/imaging_copy_bench"
[ -x "$BENCH" ] || { echo "imaging: build the target imaging_copy_bench first ($BENCH)"; exit 1; }
WORK="${ORVALIS_BENCH_DIR:-$(mktemp -d /var/tmp/orvalis-imaging-bench.XXXXXX)}"
ROUNDS="${ROUNDS:-5}"
LOOP=""
cleanup() {
  [ -n "$LOOP" ] && losetup -d "$LOOP" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

head -c 1G /dev/urandom > "$WORK/source.bin"
SOURCE="$WORK/source.bin"
if [ "$(id -u)" -eq 0 ] && LOOP=$(losetup -f --show "$SOURCE" 2>/dev/null); then
  SOURCE="$LOOP"
fi
cat "$WORK/source.bin" > /dev/null

OUT="$WORK/image.img"
cached_mib() {  # page-cache MiB that fincore sees for a file, 0 when unknown
  local bytes
  bytes=$(fincore --bytes --noheadings --output RES "$1" 2>/dev/null | awk '{ print $1 }')
  awk -v b="${bytes:-0}" 'BEGIN { printf "%.0f", b / 1048576 }'
}
# The page cache of block devices, in MiB: what reading the source through the cache adds.
buffers_mib() { awk '/^Buffers:/ { printf "%.0f", $2 / 1024 }' /proc/meminfo; }
seconds() {  # runs a command, prints its wall-clock seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

declare -A times source_cache image_cache
run() {  # name target command...
  local name=$1 target=$2 t buffers
  shift 2
  [ -b "$SOURCE" ] && blockdev --flushbufs "$SOURCE" 2>/dev/null || true
  buffers=$(buffers_mib)
  t=$(seconds "$@")
  times[$name]+="$t "
  if [ -b "$SOURCE" ]; then
    source_cache[$name]+="$(( $(buffers_mib) > buffers ? $(buffers_mib) - buffers : 0 )) "
  else
    source_cache[$name]+="$(cached_mib "$SOURCE") "
  fi
  if [ "$target" = file ]; then
    image_cache[$name]+="$(cached_mib "$OUT") "
    rm -f "$OUT"
    sync  # what one copier left to write does not slow the next one
  else
    image_cache[$name]+="0 "
  fi
}

ours_file() { run ours_file file "$BENCH" "$SOURCE" "$OUT"; }
dd_file() { run dd_file file dd if="$SOURCE" of="$OUT" bs=4M iflag=direct status=none; }
dd_fsync() { run dd_fsync file dd if="$SOURCE" of="$OUT" bs=4M iflag=direct conv=fsync status=none; }
ours_null() { run ours_null null "$BENCH" "$SOURCE" /dev/null; }
bare_file() { run bare_file file "$BENCH" --no-checksum "$SOURCE" "$OUT"; }
bare_null() { run bare_null null "$BENCH" --no-checksum "$SOURCE" /dev/null; }
dd_null() { run dd_null null dd if="$SOURCE" of=/dev/null bs=4M iflag=direct status=none; }
# CopySectors also takes the SHA-256 of what it writes, in the same pass: dd with sha256sum
# beside it does the same work.
ddsum_file() { run ddsum_file file bash -c 'dd if="$1" bs=4M iflag=direct status=none | tee "$2" | openssl dgst -sha256' - "$SOURCE" "$OUT"; }
ddsum_null() { run ddsum_null null bash -c 'dd if="$1" bs=4M iflag=direct status=none | openssl dgst -sha256' - "$SOURCE"; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
order=(ours_file bare_file dd_file dd_fsync ddsum_file ours_null bare_null dd_null ddsum_null)
for round in $(seq "$ROUNDS"); do
  if [ $((round % 2)) -eq 0 ]; then
    for ((i = ${#order[@]} - 1; i >= 0; i--)); do "${order[$i]}"; done
  else
    for name in "${order[@]}"; do "$name"; done
  fi
done

median() { printf '%s\n' $1 | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "source: $SOURCE (1 GiB, read warm); median of $ROUNDS rounds in alternating order"
echo "load: $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after; $(nproc) cores"
printf "  %-36s %8s %9s %13s %13s\n" copier seconds MiB/s "source cache" "image cache"
for name in "${order[@]}"; do
  case $name in
    ours_file) label="CopySectors to a file" ;;
    bare_file) label="  the same, --no-checksum" ;;
    bare_null) label="  the same, --no-checksum" ;;
    dd_file) label="dd bs=4M iflag=direct to a file" ;;
    dd_fsync) label="  the same with conv=fsync" ;;
    ddsum_file) label="dd | tee | openssl sha256, to a file" ;;
    ddsum_null) label="dd | openssl sha256 (no image)" ;;
    ours_null) label="CopySectors to /dev/null" ;;
    dd_null) label="dd bs=4M iflag=direct to /dev/null" ;;
  esac
  t=$(median "${times[$name]}")
  awk -v l="$label" -v t="$t" -v s="$(median "${source_cache[$name]}")" -v i="$(median "${image_cache[$name]}")" \
    'BEGIN { printf "  %-36s %8.3f %9.1f %9d MiB %9d MiB\n", l, t, 1024 / t, s, i }'
done
awk -v a="$(median "${times[ours_file]}")" -v b="$(median "${times[dd_file]}")" \
    -v f="$(median "${times[dd_fsync]}")" -v c="$(median "${times[ours_null]}")" \
    -v d="$(median "${times[dd_null]}")" -v g="$(median "${times[ddsum_file]}")" \
    -v h="$(median "${times[ddsum_null]}")" -v i="$(median "${times[bare_file]}")" \
    -v j="$(median "${times[bare_null]}")" 'BEGIN {
  printf "  ratio CopySectors / dd, to a file:      %.2f (%.2f against dd conv=fsync)\n", a / b, a / f
  printf "  ratio CopySectors / dd, to /dev/null:   %.2f\n", c / d
  printf "  ratio against dd with openssl sha256 (the same work): to a file %.2f, to /dev/null %.2f\n", a / g, c / h
  printf "  ratio --no-checksum / dd: to a file %.2f (%.2f against dd conv=fsync), to /dev/null %.2f\n", i / b, i / f, j / d
}'
