#!/bin/sh
# Renders the PNG sizes of the icon from its SVG. Run once after changing the SVG and commit
# the results: the build does not need ImageMagick.
set -eu
cd "$(dirname "$0")/hicolor"
for size in 48 256; do
    mkdir -p "${size}x${size}/apps"
    convert -background none -density 384 scalable/apps/ruduroz.svg -resize "${size}x${size}" \
        -depth 8 -strip -define png:exclude-chunks=date,time "${size}x${size}/apps/ruduroz.png"
done
