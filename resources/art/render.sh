#!/bin/bash
# Renders the window artwork from the SVG sources in src/ at 1x, 2x and 3x.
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
jpeg() { convert "$1" -strip -quality "${3:-92}" -sampling-factor 1x1 "$2"; }
png() { convert "$1" -strip -define png:exclude-chunks=date,time "$2"; }
svg() { rsvg-convert -w "$2" -h "$3" "$src/$1" -o "$4"; }

# scale suffix: 1 "", 2 "@2x" or 3 "@3x"
render_scale() {
    local s=$1 at=$2

    # Main window background, with the app icon on the title strip.
    svg form1_background.svg $((510 * s)) $((367 * s)) "$work/bg.png"
    svg icon.svg $((20 * s)) $((20 * s)) "$work/strip_icon.png"
    convert "$work/bg.png" "$work/strip_icon.png" -geometry +$((6 * s))+$((5 * s)) -composite "$work/bg.png"
    jpeg "$work/bg.png" "$art/form1_background$at.jpg"

    # Function buttons: cut from the background so they blend in, icon on top;
    # the hover picture adds a lighter panel and a glow around the icon.
    svg hover_panel.svg $((89 * s)) $((90 * s)) "$work/panel.png"
    local w x
    for w in irs:14 free:112 exam:210 edit:309 set:407; do
        x=${w#*:}
        w=${w%%:*}
        convert "$work/bg.png" -crop $((89 * s))x$((90 * s))+$((x * s))+$((213 * s)) +repage "$work/cell.png"
        svg "icon_$w.svg" $((89 * s)) $((90 * s)) "$work/icon.png"
        convert "$work/cell.png" "$work/icon.png" -composite "$work/a.png"
        jpeg "$work/a.png" "$art/command_${w}_a$at.jpg"
        convert "$work/icon.png" -fill white -colorize 100% \
            -channel A -morphology Dilate Disk:$((2 * s)) -blur 0x$((4 * s)) -evaluate multiply 0.9 +channel \
            "$work/glow.png"
        convert "$work/cell.png" "$work/panel.png" -composite "$work/glow.png" -composite \
            "$work/icon.png" -composite "$work/b.png"
        jpeg "$work/b.png" "$art/command_${w}_b$at.jpg"
    done

    # Minimise and close: the background's own tiles, and a lighter hover copy.
    for w in mix:463 close:486; do
        x=${w#*:}
        w=${w%%:*}
        convert "$work/bg.png" -crop $((21 * s))x$((21 * s))+$((x * s))+$((3 * s)) +repage "$work/tile.png"
        jpeg "$work/tile.png" "$art/command_${w}_a$at.jpg" 97
        convert "$work/tile.png" -fill white -colorize 28% "$work/tile_b.png"
        jpeg "$work/tile_b.png" "$art/command_${w}_b$at.jpg" 97
    done

    svg notice_background.svg $((312 * s)) $((191 * s)) "$work/notice.png"
    jpeg "$work/notice.png" "$art/notice_background$at.jpg"
    svg login_background.svg $((347 * s)) $((157 * s)) "$work/login.png"
    jpeg "$work/login.png" "$art/login_background$at.jpg"
    svg button_plate.svg $((60 * s)) $((20 * s)) "$work/plate.png"
    jpeg "$work/plate.png" "$art/button_plate$at.jpg" 97

    # Cursor: hard-edged transparency and at most 16 colours. The pointer of a 3x screen is drawn
    # from the double one.
    [ "$s" -le 2 ] || return 0
    svg hand.svg $((32 * s)) $((32 * s)) "$work/hand.png"
    convert "$work/hand.png" -channel A -threshold 50% +channel +dither -colors 16 \
        -strip -define png:exclude-chunks=date,time "PNG8:$art/hand$at.png"
}

render_scale 1 ""
render_scale 2 "@2x"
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
