#!/bin/sh
# Draws the skin's PNG images from their SVG sources in skin/src/, at their size and at twice
# it (name@2x.png). The PNGs are kept in the repository, so a build never needs this; run it
# after changing a drawing.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -eu
skin=$(cd "$(dirname "$0")/.." && pwd)
command -v rsvg-convert >/dev/null 2>&1 || {
    echo "draw-images.sh: rsvg-convert not found (apt-get install librsvg2-bin)" >&2
    exit 1
}
count=0
for svg in "$skin"/src/*.svg; do
    name=$(basename "$svg" .svg)
    rsvg-convert --format=png --output="$skin/$name.png" "$svg"
    # Twice the pixels for screens with a scale factor of 2; the toolkit picks them there.
    rsvg-convert --zoom=2 --format=png --output="$skin/$name@2x.png" "$svg"
    count=$((count + 2))
done
# The program's icon, at the sizes desktops ask for.
mkdir -p "$skin/icons"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width="$size" --height="$size" --format=png --output="$skin/icons/orvalis-$size.png" "$skin/src/logo-head.svg"
    count=$((count + 1))
done
echo "draw-images.sh: $count images drawn into $skin"
