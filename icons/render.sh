#!/bin/sh
# Renders the application icons from icon.svg:
#   32x32.png, 128x128.png, 128x128@2x.png (256 x 256), icon.icns (macOS bundles) and
#   icon.ico (Windows packages). The build makes the Linux desktop's icon-theme copies of
#   the PNGs and of icon.svg (cmake/IconTheme.cmake).
# Needs rsvg-convert (librsvg2-bin), png2icns (icnsutils) and ImageMagick's convert.
# The outputs carry no timestamps, so running it again without changing icon.svg
# reproduces the same files.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_svg="$here/icon.svg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

for tool in rsvg-convert png2icns convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "render.sh: $tool is missing" >&2; exit 1; }
done

# One 8-bit RGBA PNG per size, straight from the vector picture (no resampling of a
# bitmap), so every size is as sharp as it can be.
for size in 16 24 32 48 64 128 256 512 1024; do
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$work/$size.png" "$source_svg"
done

cp "$work/32.png" "$here/32x32.png"
cp "$work/128.png" "$here/128x128.png"
cp "$work/256.png" "$here/128x128@2x.png"

png2icns "$work/icon.icns" "$work/16.png" "$work/32.png" "$work/128.png" \
  "$work/256.png" "$work/512.png" "$work/1024.png" >/dev/null
mv "$work/icon.icns" "$here/icon.icns"

convert "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" "$work/64.png" \
  "$work/128.png" "$work/256.png" -strip -define png:exclude-chunks=date,time \
  "$work/icon.ico"
mv "$work/icon.ico" "$here/icon.ico"
