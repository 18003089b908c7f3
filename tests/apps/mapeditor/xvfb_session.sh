#!/bin/sh
# The real quoxedit on a virtual screen, driven by xdotool as a user would: New (F4), a stroke
# painted with Shift held, a selection cleared and the clear undone (Ctrl+Z), Save through the
# file dialog, Open of the saved map and Save again under another name. The two files must be
# the same, hold the stroke and not the clear.
# Usage: xvfb_session.sh QUOXEDIT QUOXTOOL SOURCE_DIR WORK_DIR (the data folder is built there)
set -eu
quoxedit=$(realpath "$1") quoxtool=$(realpath "$2") source=$(realpath "$3") work=$4
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
cmake -DQUOXTOOL="$quoxtool" -DWORK="$work" -P "$source/data/build-data.cmake" >"$work/build.log" 2>&1 || {
    cat "$work/build.log"; exit 1; }
cd "$work/data"

cat > "$work/drive.sh" <<'DRIVE'
set -eu
"$QUOXEDIT" --data . &
editor=$!
for i in $(seq 50); do win=$(xdotool search --name "^EditMain$" | head -1) && [ -n "$win" ] && break; sleep 0.2; done
[ -n "$win" ] || { echo "no EditMain window"; exit 1; }
sleep 2
step() { xdotool "$@"; sleep 0.4; }
step windowfocus --sync "$win"
step key F4
step key bracketright bracketright bracketright
# Shift held: a stroke along a row of the field.
step mousemove 200 200
step keydown shift
step mousedown 1
for x in 220 240 260 280 300; do step mousemove $x 200; done
step mouseup 1
step keyup shift
# A selection, cleared with the current tiles, then the clear undone.
step mousemove 400 300
step mousedown 1
step mousemove 460 340
step mouseup 1
step key ctrl+x
step key ctrl+z
# Save: the file dialog takes a name.
step key F2
sleep 1
step key ctrl+a
step type --delay 30 "$PWD/first.qmf"
step key Return
sleep 1
step windowfocus --sync "$win"
step key F3
sleep 1
step key ctrl+a
step type --delay 30 "$PWD/first.qmf"
step key Return
sleep 1
step windowfocus --sync "$win"
step key F2
sleep 1
step key ctrl+a
step type --delay 30 "$PWD/second.qmf"
step key Return
sleep 1
import -window root "$PWD/../screen.png" || true
step windowfocus --sync "$win"
step key ctrl+q
sleep 1
kill "$editor" 2>/dev/null || true
DRIVE

QUOXEDIT=$quoxedit timeout 180 xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/drive.sh" >"$work/drive.log" 2>&1 || {
    cat "$work/drive.log"; exit 1; }
for f in first.qmf second.qmf; do
    [ -f "$f" ] || { echo "$f was not saved"; cat "$work/drive.log"; exit 1; }
done
cmp first.qmf second.qmf
# The stroke put tile 3 on Ground somewhere; the undone clear left no selection-sized block of it.
printf 'new\nopen first.qmf\ncells cells.json\n' > check.txt
"$quoxtool" edit check.txt
painted=$(grep -o '\[3,0,0,0,0,0,0\]' cells.json | wc -l)
[ "$painted" -ge 3 ] && [ "$painted" -le 8 ] || { echo "expected a short stroke, found $painted cells"; exit 1; }
echo "ok: $painted cells painted, the map reopened and saved again unchanged"
