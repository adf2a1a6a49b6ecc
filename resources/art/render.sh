#!/bin/bash
# Renders the window artwork from the SVG sources in src/ at 1x, 2x, 2.5x and 3x.
# The results are committed, so building the program needs no renderer.
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert and the fonts the sources name
# (fonts-noto-cjk, fonts-dejavu-core).
set -euo pipefail

art=$(cd "$(dirname "$0")" && pwd)
src=$art/src
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Crisp edges and small text: high quality, no chroma subsampling, no metadata.
# The tiny tiles and the plate get a higher quality: ringing shows most on them.
jpeg() { convert "$1" "${shrink[@]}" -strip -quality "${3:-92}" -sampling-factor 1x1 "$2"; }
png() { convert "$1" -strip -define png:exclude-chunks=date,time "$2"; }
svg() { rsvg-convert -w "$2" -h "$3" "$src/$1" -o "$4"; }

# A half scale (2.5x) is drawn at twice that size and every picture halved at the end, pixel
# boxes averaged, so that the icons and glows are placed to the pixel. Its places and sizes are
# rounded to whole pixels of the final picture, as the program places the pictures on the screen.
d=1
shrink=()
p() { echo $((d * ((s * $1 + d / 2) / d))); }

# work scale, suffix and divisor: 1 "", 2 "@2x", 5 "@2.5x" 2 or 3 "@3x"
render_scale() {
    local s=$1 at=$2
    d=${3:-1}
    shrink=()
    [ "$d" -eq 1 ] || shrink=(-scale "$((100 / d))%")

    # Main window background, with the app icon on the title strip.
    svg form1_background.svg $(p 510) $(p 367) "$work/bg.png"
    svg icon.svg $(p 20) $(p 20) "$work/strip_icon.png"
    convert "$work/bg.png" "$work/strip_icon.png" -geometry +$(p 6)+$(p 5) -composite "$work/bg.png"
    jpeg "$work/bg.png" "$art/form1_background$at.jpg"

    # Function buttons: cut from the background so they blend in, icon on top;
    # the hover picture adds a lighter panel and a glow around the icon.
    svg hover_panel.svg $(p 89) $(p 90) "$work/panel.png"
    local w x
    for w in irs:14 free:112 exam:210 edit:309 set:407; do
        x=${w#*:}
        w=${w%%:*}
        convert "$work/bg.png" -crop $(p 89)x$(p 90)+$(p x)+$(p 213) +repage "$work/cell.png"
        svg "icon_$w.svg" $(p 89) $(p 90) "$work/icon.png"
        convert "$work/cell.png" "$work/icon.png" -composite "$work/a.png"
        jpeg "$work/a.png" "$art/command_${w}_a$at.jpg"
        convert "$work/icon.png" -fill white -colorize 100% \
            -channel A -morphology Dilate Disk:$(p 2) -blur 0x$(p 4) -evaluate multiply 0.9 +channel \
            "$work/glow.png"
        convert "$work/cell.png" "$work/panel.png" -composite "$work/glow.png" -composite \
            "$work/icon.png" -composite "$work/b.png"
        jpeg "$work/b.png" "$art/command_${w}_b$at.jpg"
    done

    # Minimise and close: the background's own tiles, and a lighter hover copy.
    for w in mix:463 close:486; do
        x=${w#*:}
        w=${w%%:*}
        convert "$work/bg.png" -crop $(p 21)x$(p 21)+$(p x)+$(p 3) +repage "$work/tile.png"
        jpeg "$work/tile.png" "$art/command_${w}_a$at.jpg" 97
        convert "$work/tile.png" -fill white -colorize 28% "$work/tile_b.png"
        jpeg "$work/tile_b.png" "$art/command_${w}_b$at.jpg" 97
    done

    svg notice_background.svg $(p 312) $(p 191) "$work/notice.png"
    jpeg "$work/notice.png" "$art/notice_background$at.jpg"
    svg login_background.svg $(p 347) $(p 157) "$work/login.png"
    jpeg "$work/login.png" "$art/login_background$at.jpg"
    svg button_plate.svg $(p 60) $(p 20) "$work/plate.png"
    jpeg "$work/plate.png" "$art/button_plate$at.jpg" 97

    # Cursor: hard-edged transparency and at most 16 colours.
    svg hand.svg $(p 32) $(p 32) "$work/hand.png"
    convert "$work/hand.png" "${shrink[@]}" -channel A -threshold 50% +channel +dither -colors 16 \
        -strip -define png:exclude-chunks=date,time "PNG8:$art/hand$at.png"
}

render_scale 1 ""
render_scale 2 "@2x"
render_scale 5 "@2.5x" 2
render_scale 3 "@3x"

# Window and desktop icon.
icons=()
for size in 16 24 32 48 64 128 256; do
    svg icon.svg "$size" "$size" "$work/icon_$size.png"
    png "$work/icon_$size.png" "$art/icon_$size.png"
    icons+=("$art/icon_$size.png")
done
convert "${icons[@]}" "$art/chengling.ico"
cp "$src/icon.svg" "$art/icon.svg"
