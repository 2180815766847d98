#!/bin/sh
# Drives the study player's real window on a virtual X display (Xvfb) with
# scripted keys (xdotool). Arguments: the show, the data folder, a scratch
# folder (the screenshots land there), the moment to open at, then the keys
# in xdotool's names; each F12 is a screenshot. Ends the player with Esc
# once every screenshot is saved; the show's output is in show.out and
# show.err.
set -eu
bin=$1 data=$2 work=$3 at=$4
shift 4
. "$(dirname "$0")/xvfb.sh"
cd "$work"
xvfb="" show=""
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null || true; [ -n "$show" ] && kill $show 2>/dev/null || true' EXIT
start_xvfb 1024x768x24
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
: >show.err
"$bin" --data "$data" --study --at "$at" --scale 1 --mute >show.out 2>show.err &
show=$!
# The player says where it stands once the first pass is through.
i=0
while ! grep -q "paused at" show.err && [ $i -lt 1200 ]; do sleep 0.1; i=$((i + 1)); done
grep -q "paused at" show.err || { echo "the player did not open" >&2; cat show.err >&2; exit 3; }
win=$(timeout 20 xdotool search --sync --onlyvisible --pid "$show" | head -n 1)
[ -n "$win" ] || { echo "the player's window did not appear" >&2; exit 3; }
xdotool windowfocus --sync "$win"
sleep 0.5  # keys in the first moments after the focus count as held since before
shots=0
for key in "$@"; do
  [ "$key" = F12 ] && shots=$((shots + 1))
  xdotool key --delay 30 "$key"
done
# Every screenshot is taken once the frame the keys before it lead to is shown.
i=0
while [ "$(grep -c "screenshot saved" show.err || true)" -lt $shots ] && [ $i -lt 1200 ]; do
  sleep 0.1
  i=$((i + 1))
done
xdotool key Escape
i=0
while kill -0 "$show" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
if kill -0 "$show" 2>/dev/null; then echo "the player did not end" >&2; exit 4; fi
wait "$show"
