#!/bin/sh
# Drives the mesh editor's real window on a virtual X display (Xvfb) with
# scripted mouse and keys (xdotool). Arguments: the editor, the two
# pictures, the mesh file and a scratch folder. The pictures are 100 x 100
# and the editor runs at zoom 2: picture pixel (x, y) of view v is at window
# position (8 + v * 208 + 2x + 1, 8 + 2y + 1).
set -eu
bin=$1 pic1=$2 pic2=$3 mesh=$4 work=$5
. "$(dirname "$0")/xvfb.sh"
cd "$work"
xvfb="" editor=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null || true; [ -n "$editor" ] && kill $editor 2>/dev/null || true' EXIT
start_xvfb 1280x800x24
"$bin" "$pic1" "$pic2" "$mesh" --zoom 2 >editor.log 2>&1 &
editor=$!
win=$(timeout 20 xdotool search --sync --onlyvisible --name "mesh editor" | head -n 1)
[ -n "$win" ] || { echo "the editor's window did not appear" >&2; cat editor.log >&2; exit 3; }
xdotool windowfocus --sync "$win"
step() { xdotool "$@"; sleep 0.2; }
at() { echo "$((8 + $1 * 208 + 2 * $2 + 1)) $((8 + 2 * $3 + 1))"; }
# A point inside the top triangle of the first picture: point 5 at (25, 10).
step mousemove --window "$win" $(at 0 25 10) click 1
# The centre dragged in the second picture from (50, 50) to (60, 55).
step mousemove --window "$win" $(at 1 50 50) mousedown 1
step mousemove --window "$win" $(at 1 55 52)
step mousemove --window "$win" $(at 1 60 55) mouseup 1
# A cut of the top edge at (75, 0): point 6.
step mousemove --window "$win" $(at 0 75 0) click 1
# Point 5 deleted, and the deletion undone; a redo and an undo again.
step mousemove --window "$win" $(at 0 25 10)
step key Delete
step key ctrl+z
step key ctrl+y
step key ctrl+z
step key ctrl+s
step key Escape
i=0
while kill -0 "$editor" 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 "$editor" 2>/dev/null; then echo "the editor did not close" >&2; exit 4; fi
wait "$editor"
