#!/bin/sh
# One run of the real tilepaint on a virtual display, driven by xdotool as a user would: paint,
# "Color around", turn, save, "Frag It !", build an archive on the grouper page; then the files
# are compared with what `quoxtool tile` and `quoxtool pack` make of the same events.
# Usage: xrun.sh TILEPAINT QUOXTOOL [SHOT.png]   (run inside xvfb-run -s "-screen 0 1024x768x24")
set -eu
tilepaint=$1 quoxtool=$2 shot=${3:-}
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/ui" "$work/cli"
# A start-up palette of two colours, so that no message greets the run.
printf 'select 255\nadd\nselect 65280\nadd\npalette save default.p24\n' > "$work/ui/p"
(cd "$work/ui" && "$quoxtool" tile p && rm p)

"$tilepaint" --data "$work/ui" &
pid=$!
wid=""
for _ in $(seq 50); do
    wid=$(xdotool search --name "ZIDA 24bit" 2>/dev/null | head -1) && [ -n "$wid" ] && break
    sleep 0.2
done
[ -n "$wid" ] || { echo "xrun: no window"; exit 1; }
sleep 1
xdotool windowfocus --sync "$wid"
# Client coordinates of the controls (the page starts 26 pixels down, below the tabs).
at() { xdotool mousemove --window "$wid" "$1" "$2"; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.3; }
typein() { at "$1" "$2"; xdotool click --repeat 3 1 type --delay 30 "$3"; sleep 0.3; }
cell() { echo $((5 + $1 * 21 + 10)) $((30 + $2 * 21 + 10)); }

typein 300 57 255                       # Edit_Red
at $(cell 1 1); xdotool mousedown 1; sleep 0.2
at $(cell 2 1); sleep 0.2; at $(cell 3 1); sleep 0.2; xdotool mouseup 1; sleep 0.3
typein 300 57 0                         # red 0
typein 300 79 255                       # green 255
click 71 321                            # "Color around"
click $(cell 5 5)
click 178 248                           # turn clockwise
click 235 65                            # "Save tile"
sleep 1; xdotool type --delay 30 "$work/ui/painted.t24"; xdotool key Return; sleep 1
[ -n "$shot" ] && import -window root "$shot"
click 74 12                             # page "Misc"
typein 313 62 3                         # Edit_FragWidth
typein 313 88 3                         # Edit_FragHeight
click 473 119                           # "Frag It !"
click 150 12                            # page "GRPA Grouper"
click 200 150
xdotool key ctrl+End Return type --delay 20 "$work/ui/painted.t24"
xdotool key Return type --delay 20 "$work/ui/tile_04.t24"
sleep 0.3
click 473 154                           # "Seek relative"... proposes the folder and "t"
typein 300 337 "$work/ui/"              # Relative name: the folder
click 473 182                           # "Create group"
sleep 1; xdotool type --delay 30 "$work/ui/out.grpa"; xdotool key Return; sleep 1.5
click 473 210                           # "Exit"
for _ in $(seq 25); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $pid 2>/dev/null; then echo "xrun: tilepaint did not close"; exit 1; fi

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
printf '# GRPA grouper script\r\n%s\r\n%s\r\n' "$work/ui/painted.t24" "$work/ui/tile_04.t24" > g.grs
"$quoxtool" pack g.grs out.grpa --relative "$work/ui/"
status=0
for f in painted.t24 tile_00.t24 tile_04.t24 tile_08.t24 out.grpa; do
    cmp "$work/ui/$f" "$f" || status=1
done
[ -f "$work/ui/tile_09.t24" ] && status=1
[ $status -eq 0 ] && echo "xrun: the window's files match"
exit $status
