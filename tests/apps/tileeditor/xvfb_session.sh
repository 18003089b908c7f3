#!/bin/sh
# The real tilepaint on a virtual screen, driven by xdotool as a user would: paint a stroke,
# "Color around", turn, "Save tile" through its dialog, "Frag It !", then on the grouper page a
# typed script saved through its dialog and an archive built from it; "Exit" then closes without
# a question, as nothing is unsaved. The files must match what `quoxtool tile` and
# `quoxtool pack` make of the same events. Started on a 1920 x 1080 screen, the window opens at
# twice its size. Every wait polls for a window, a file or the program's end, within a time
# bound: the machine may be loaded.
# Usage: xvfb_session.sh TILEPAINT QUOXTOOL WORK_DIR
set -eu
tilepaint=$(realpath "$1") quoxtool=$(realpath "$2") work=$3
rm -rf "$work"
mkdir -p "$work/ui" "$work/cli"
work=$(realpath "$work")
# A start-up palette of two colours, so that no message greets the run.
printf 'select 255\nadd\nselect 65280\nadd\npalette save default.p24\n' > "$work/ui/p"
(cd "$work/ui" && "$quoxtool" tile p && rm p)

# What the sessions below share: polling, starting the editor, answering its file dialogs.
cat > "$work/lib.sh" <<'LIB'
# Polls a command every 0.2 s for up to $1 seconds.
until_true() {
    limit=$1; shift
    i=0
    while ! "$@"; do
        i=$((i + 1))
        [ $i -le $((limit * 5)) ] || return 1
        sleep 0.2
    done
}
has_window() { xdotool search --name "$1" >/dev/null 2>&1; }
no_window() { ! has_window "$1"; }
titled() { xdotool getwindowname "$wid" | grep -q -- "$1"; }
start() {
    "$TILEPAINT" --data "$UI" &
    pid=$!
    until_true 60 has_window "^ZIDA 24bit" || { echo "no tilepaint window"; exit 1; }
    wid=$(xdotool search --name "^ZIDA 24bit" | head -1)
    sleep 1
    xdotool windowfocus --sync "$wid"
}
# Answers the file dialog titled $1 by typing $2, or cancels it with Escape when $2 is empty.
answer() {
    until_true 30 has_window "^$1\$" || { echo "no \"$1\" dialog"; exit 1; }
    sleep 0.5
    if [ -n "$2" ]; then xdotool type --delay 30 "$2"; xdotool key Return; else xdotool key Escape; fi
    until_true 30 no_window "^$1\$" || { echo "\"$1\" stays open"; exit 1; }
    xdotool windowfocus --sync "$wid"
}
# Answers the file dialog titled $1 with the path $2 and waits for the file.
answer_file() {
    answer "$1" "$2"
    until_true 30 test -s "$2" || { echo "$2 was not written"; exit 1; }
}
LIB
cat > "$work/drive.sh" <<'DRIVE'
set -eu
ui=$UI
. "$LIB"
gone() { ! kill -0 "$pid" 2>/dev/null; }
# The pages are drawn once the palette is in: its first swatch is red.
start
# Client coordinates at zoom 1: the menu line is 18 pixels high, the tabs below it 26.
at() { xdotool mousemove --window "$wid" "$1" "$2"; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.3; }
typein() { at "$1" "$2"; xdotool click --repeat 3 1 type --delay 30 "$3"; sleep 0.3; }
cell() { echo $((5 + $1 * 21 + 10)) $((48 + $2 * 21 + 10)); }

typein 300 75 255                       # Edit_Red
at $(cell 1 1); xdotool mousedown 1; sleep 0.2
at $(cell 2 1); sleep 0.2; at $(cell 3 1); sleep 0.2; xdotool mouseup 1; sleep 0.3
typein 300 75 0                         # red 0
typein 300 97 255                       # green 255
click 71 339                            # "Color around"
click $(cell 5 5)
click 178 266                           # turn clockwise
click 235 83                            # "Save tile"
answer_file "Save tile" "$ui/painted.t24"
[ -n "$SHOT" ] && import -window root "$SHOT"
click 74 30                             # page "Misc"
typein 313 80 3                         # Edit_FragWidth
typein 313 106 3                        # Edit_FragHeight
click 473 137                           # "Frag It !"
until_true 30 test -s "$ui/tile_08.t24" || { echo "no fragments"; exit 1; }
click 150 30                            # page "GRPA Grouper"
click 200 168
xdotool key ctrl+End Return type --delay 20 "$ui/painted.t24"
xdotool key Return type --delay 20 "$ui/tile_04.t24"
sleep 0.3
click 473 88                            # "Save script"
answer_file "Save GRPA script" "$ui/g.grs"
typein 300 355 "$ui/"                   # Relative name: the folder
click 473 200                           # "Create group"
answer_file "Where to create the group" "$ui/out.grpa"
click 473 228                           # "Exit": nothing unsaved, no question
until_true 30 gone || { echo "tilepaint did not close"; kill "$pid"; exit 1; }
DRIVE

LIB="$work/lib.sh" UI="$work/ui" TILEPAINT="$tilepaint" SHOT="${SHOT:-}" timeout 300 \
    xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/drive.sh" >"$work/drive.log" 2>&1 || {
    cat "$work/drive.log"; exit 1; }

# On a 1920 x 1080 screen the window opens twice as large: 2 x 545 pixels wide.
cat > "$work/big.sh" <<'BIG'
set -eu
"$TILEPAINT" --data "$UI" &
pid=$!
i=0
until wid=$(xdotool search --name "^ZIDA 24bit" 2>/dev/null | head -1) && [ -n "$wid" ]; do
    i=$((i + 1)); [ $i -le 300 ] || { echo "no tilepaint window"; kill $pid; exit 1; }; sleep 0.2
done
i=0
until xdotool getwindowgeometry "$wid" | grep -q "Geometry: 1090x"; do
    i=$((i + 1))
    [ $i -le 150 ] || { xdotool getwindowgeometry "$wid"; kill $pid; exit 1; }
    sleep 0.2
done
kill $pid
BIG
UI="$work/ui" TILEPAINT="$tilepaint" timeout 120 \
    xvfb-run -a -s "-screen 0 1920x1080x24" sh "$work/big.sh" >"$work/big.log" 2>&1 || {
    echo "the window did not grow on 1920 x 1080"; cat "$work/big.log"; exit 1; }

# A loaded tile is never overwritten by surprise: after New, Ctrl+S asks for a name.
printf 'size 13 13\nselect 255\nnewtile\nsave ring.t24\n' > "$work/ui/r"
(cd "$work/ui" && "$quoxtool" tile r && rm r && cp ring.t24 ring.orig)
cat > "$work/new.sh" <<'NEW'
set -eu
. "$LIB"
start
xdotool key ctrl+o
answer "Open Tile" "$UI/ring.t24"
until_true 30 titled "ring.t24$" || { xdotool getwindowname "$wid"; exit 1; }
xdotool key ctrl+n
until_true 30 titled " - new\*$" || { xdotool getwindowname "$wid"; exit 1; }
xdotool key ctrl+s
answer "Save tile" ""
cmp "$UI/ring.t24" "$UI/ring.orig" || { echo "ring.t24 was overwritten"; exit 1; }
# A fast drag: one pointer jump across the 13 x 13 picture's diagonal paints every cell on it.
xdotool mousemove --window "$wid" 300 75 click --repeat 3 1 type --delay 30 255   # Edit_Red
sleep 0.3
xdotool mousemove --window "$wid" $((5 + 7)) $((48 + 7)) mousedown 1
sleep 0.2
xdotool mousemove --window "$wid" $((5 + 12 * 14 + 7)) $((48 + 12 * 14 + 7))
sleep 0.2
xdotool mouseup 1
sleep 0.3
xdotool key ctrl+s
answer_file "Save tile" "$UI/line.t24"
kill $pid
NEW
LIB="$work/lib.sh" UI="$work/ui" TILEPAINT="$tilepaint" timeout 120 \
    xvfb-run -a -s "-screen 0 1024x768x24" sh "$work/new.sh" >"$work/new.log" 2>&1 || {
    echo "New then Ctrl+S did not ask for a name"; cat "$work/new.log"; exit 1; }

# Zoom out once, then in until it stops: the window stays inside the screen, at the largest zoom
# that fits.
cat > "$work/zoom.sh" <<'ZOOM'
set -eu
. "$LIB"
start
xdotool key ctrl+minus
sleep 0.5
for i in 1 2 3 4; do xdotool key ctrl+plus; sleep 0.5; done
xdotool getwindowgeometry "$wid" > "$UI/../zoom.$WIDE"
kill $pid
ZOOM
for screen in 1920x1080:1090 1024x768:545; do
    size=${screen%:*} wide=${screen#*:}
    LIB="$work/lib.sh" UI="$work/ui" TILEPAINT="$tilepaint" WIDE=$wide timeout 120 \
        xvfb-run -a -s "-screen 0 ${size}x24" sh "$work/zoom.sh" >"$work/zoom.log" 2>&1 || {
        echo "zooming on $size failed"; cat "$work/zoom.log"; exit 1; }
    at=$(sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p' "$work/zoom.$wide")
    is=$(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' "$work/zoom.$wide")
    set -- $at $is
    w=${size%x*} h=${size#*x}
    [ "$3" -eq "$wide" ] && [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le "$w" ] &&
        [ $(($2 + $4)) -le "$h" ] || {
        echo "on $size the zoomed window is not inside the screen"; cat "$work/zoom.$wide"; exit 1; }
done

cd "$work/cli"
cat > script <<SCRIPT
channel red 255
press 1 1 left
drag 2 1
drag 3 1
release
channel red 0
channel green 255
action around
press 5 5 left
release
cw
save painted.t24
frag 3 3 tile_#2.t24
SCRIPT
"$quoxtool" tile script
printf 'load ring.t24\nnewtile\nchannel red 255\npress 0 0 left\ndrag 12 12\nrelease\nsave line.t24\n' > line
cp "$work/ui/ring.orig" ring.t24
"$quoxtool" tile line
printf '# GRPA grouper script\r\n%s\r\n%s\r\n' "$work/ui/painted.t24" "$work/ui/tile_04.t24" > g.grs
"$quoxtool" pack g.grs out.grpa --relative "$work/ui/"
status=0
for f in line.t24 painted.t24 tile_00.t24 tile_04.t24 tile_08.t24 g.grs out.grpa; do
    cmp "$work/ui/$f" "$f" || status=1
done
[ -f "$work/ui/tile_09.t24" ] && status=1
[ $status -eq 0 ] && echo "ok: the window's files match quoxtool's"
exit $status
