#!/bin/sh
# The real quoxedit on a virtual screen, driven by xdotool as a user would: New (F4), a stroke
# painted with Shift held, a selection cleared and the clear undone (Ctrl+Z), Save through the
# file dialog, Open of the saved map and Save as under another name. The two files must be
# the same, hold the stroke and not the clear. Also: Ctrl held for Find first free LT and let go
# while the box shows, the box closed with the mouse, then a plain click on the wall (it must
# stay); and a tile picked in the palette with Shift, then Ctrl+X typed there (the selection
# takes that tile). Then at 1920 x 1080: the whole field and both status lines on the screen.
# Usage: xvfb_session.sh QUOXEDIT QUOXTOOL SOURCE_DIR WORK_DIR (the data folder is built there)
set -eu
quoxedit=$(realpath "$1") quoxtool=$(realpath "$2") source=$(realpath "$3") work=$4
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
cmake -DQUOXTOOL="$quoxtool" -DWORK="$work" -P "$source/data/build-data.cmake" >"$work/build.log" 2>&1 || {
    cat "$work/build.log"; exit 1; }
cd "$work/data"

# Both sessions start the editor in the data folder and wait for its main window.
cat > "$work/start.sh" <<'START'
"$QUOXEDIT" --data . &
editor=$!
for i in $(seq 50); do win=$(xdotool search --name "^EditMain$" | head -1) && [ -n "$win" ] && break; sleep 0.2; done
[ -n "$win" ] || { echo "no EditMain window"; exit 1; }
sleep 2
START
cat > "$work/drive.sh" <<'DRIVE'
set -eu
. "$START"
step() { xdotool "$@"; sleep 0.4; }
# Polls for a window by its exact title, at most 20 seconds.
waitwin() {
    for i in $(seq 100); do
        w=$(xdotool search --onlyvisible --name "^$1\$" | head -1) && [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.2
    done
    echo "no window $1" >&2
    return 1
}
# Polls until no window has that title, at most 20 seconds.
gone() {
    for i in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null || return 0
        sleep 0.2
    done
    echo "window $1 stayed" >&2
    return 1
}
waitfile() {
    for i in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.2; done
    echo "no file $1" >&2
    return 1
}
step windowfocus --sync "$win"
step key F4
# Ctrl down, Find first free LT (Ctrl+F5); Ctrl up while the box has the keyboard; OK clicked.
step keydown ctrl
step key ctrl+F5
box=$(waitwin "Quoxel editor")
step windowfocus --sync "$box"
step keyup ctrl
eval "$(xdotool getwindowgeometry --shell "$box")"
# The box's one button sits at its lower right.
step mousemove $((X + WIDTH - 50)) $((Y + HEIGHT - 24))
step click 1
gone "Quoxel editor"
step windowfocus --sync "$win"
# A plain click on the wall of column 1, row 11: a selection, not a paint.
step mousemove 6 $((FIELD_TOP + 10 * 13 + 6))
step click 1
step key bracketright bracketright bracketright
# Shift held: a stroke along a row of the field.
step mousemove 200 200
step keydown shift
step mousedown 1
for x in 220 240 260 280 300; do step mousemove $x 200; done
step mouseup 1
step keyup shift
# Another selection; a tile picked in the palette with Shift; Ctrl+X typed in the palette.
step mousemove 200 $((FIELD_TOP + 30 * 13 + 6))
step mousedown 1
step mousemove 240 $((FIELD_TOP + 31 * 13 + 6))
step mouseup 1
palette=$(waitwin Palette)
eval "$(xdotool getwindowgeometry --shell "$palette")"
step windowfocus --sync "$palette"
step mousemove $((X + 5 * 13 + 6)) $((Y + 6))
step keydown shift
step click 1
step keyup shift
step key ctrl+x
step windowfocus --sync "$win"
# A selection, cleared with the current tiles, then the clear undone.
step mousemove 400 300
step mousedown 1
step mousemove 460 340
step mouseup 1
step key ctrl+x
step key ctrl+z
# Save: the file dialog takes a name.
step key F2
step windowfocus --sync "$(waitwin Save)"
step key ctrl+a
step type --delay 30 "$PWD/first.qmf"
step key Return
waitfile first.qmf
gone Save
step windowfocus --sync "$win"
step key F3
step windowfocus --sync "$(waitwin Open)"
step key ctrl+a
step type --delay 30 "$PWD/first.qmf"
step key Return
gone Open
step windowfocus --sync "$win"
# Save as asks again (Save would now write the opened map's own file).
step key ctrl+shift+s
step windowfocus --sync "$(waitwin Save)"
step key ctrl+a
step type --delay 30 "$PWD/second.qmf"
step key Return
waitfile second.qmf
gone Save
import -window root "$PWD/../screen.png" || true
step windowfocus --sync "$win"
step key ctrl+q
sleep 1
kill "$editor" 2>/dev/null || true
DRIVE

# The field's first row lies under the menu bar and the 17-pixel strip.
# The recent maps go into a config folder of the session's own.
XDG_CONFIG_HOME="$work/config" START="$work/start.sh" QUOXEDIT=$quoxedit FIELD_TOP=${FIELD_TOP:-42} timeout 240 xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/drive.sh" >"$work/drive.log" 2>&1 || {
    cat "$work/drive.log"; exit 1; }
for f in first.qmf second.qmf; do
    [ -f "$f" ] || { echo "$f was not saved"; cat "$work/drive.log"; exit 1; }
done
cmp first.qmf second.qmf
# The stroke put tile 3 on Ground somewhere; the undone clear left no selection-sized block of it.
printf 'new\nopen first.qmf\ncells cells.json\n' > check.txt
"$quoxtool" edit check.txt
painted=$(grep -o '\[3,0,0,0,0,0,0\]' cells.json | wc -l)
# Moves of 20 pixels skip cells; the stroke fills them: columns 16 to 24, all 9.
[ "$painted" -ge 8 ] && [ "$painted" -le 10 ] || { echo "expected a stroke of 9 cells, found $painted"; exit 1; }
# The palette's tile 5 went into the 4 x 2 selection by Ctrl+X typed in the palette.
cleared=$(grep -o '\[5,0,0,0,0,0,0\]' cells.json | wc -l)
[ "$cleared" -ge 6 ] || { echo "Ctrl+X in the palette cleared $cleared cells"; exit 1; }
# The wall at column 1, rows 10 and 11, is unchanged by the plain click after the box.
tr -d '[]' < cells.json | tr ',' '\n' | awk 'NR % 7 == 2 && NR <= 7 * 41' > column1.txt
[ "$(sed -n 10p column1.txt)" = "$(sed -n 11p column1.txt)" ] && [ "$(sed -n 11p column1.txt)" != 0 ] || {
    echo "the wall of column 1 lost its cell at row 11"; exit 1; }

# On a 1920 x 1080 screen the editor starts at the zoom that fits (1.5): after New the whole
# field, down to its bottom-right wall cell, and both status lines under it are on the screen,
# with nothing over them.
cat > "$work/big.sh" <<'BIG'
set -eu
. "$START"
xdotool windowfocus --sync "$win"; sleep 0.4
xdotool key F4; sleep 1.5
xdotool mousemove 600 400; sleep 0.8
import -window root "$PWD/../big.png"
kill "$editor" 2>/dev/null || true
BIG
XDG_CONFIG_HOME="$work/config" START="$work/start.sh" QUOXEDIT=$quoxedit timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" sh "$work/big.sh" >"$work/big.log" 2>&1 || {
    cat "$work/big.log"; exit 1; }
# Screen rows of the picture at zoom 1.5 under the menu bar: field cells from 17 * 1.5 down,
# the status lines in the 30 picture rows under row 41.
menu=$((${FIELD_TOP:-42} - 17))
at() { convert "$work/big.png" -crop "$1" -format "%[fx:$2]" info:; }
wall=$(at "16x16+1172+$((menu + 807))" mean)
line1=$(at "800x18+300+$((menu + 828))" maxima)
line2=$(at "800x18+300+$((menu + 849))" maxima)
below=$(at "800x18+300+$((menu + 875))" maxima)
awk -v w="$wall" -v a="$line1" -v b="$line2" -v c="$below" 'BEGIN { exit !(w > 0.2 && a > 0.5 && b > 0.5 && c < 0.1) }' || {
    echo "at 1920 x 1080: field corner $wall, status lines $line1 and $line2, below them $below"; exit 1; }

echo "ok: $painted cells painted, $cleared cleared from the palette, the wall kept; reopened and saved again unchanged; at 1920 x 1080 the field and both status lines are on the screen"
