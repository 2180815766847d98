#!/usr/bin/env bash
# Runs the desktop show of a sanitizer build in a virtual X server with SDL's
# dummy audio driver: the whole show for a few seconds, ended with Ctrl+C,
# then part 7 to its end. Fails on a wrong status, a missing farewell or any
# sanitizer report.
#   tests/desktop_check.sh BUILD/src/app/seitseman DATA_DIR [SECONDS]
set -euo pipefail
bin=$(realpath "$1")
data=$(realpath "$2")
seconds=${3:-8}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# SDL draws with its own software renderer: the GL drivers of a virtual X
# server run threads of their own that no sanitizer build can see into.
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0

# A background job of a script starts with Ctrl+C ignored; the show sets its
# own handler as its window opens. The time limits only guard a hung show.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  bin=$1 data=$2 out=$3 seconds=$4
  timeout -s KILL 300 "$bin" --data "$data" >"$out/whole.out" 2>"$out/whole.err" &
  pid=$!
  sleep "$seconds"
  kill -INT "$pid"
  wait "$pid"
  echo $? >"$out/whole.status"
  timeout -s KILL 300 "$bin" --data "$data" --part 7 >"$out/part7.out" 2>"$out/part7.err"
  echo $? >"$out/part7.status"
' xvfb "$bin" "$data" "$out" "$seconds"

failed=0
check() {  # name, farewell
  local status
  status=$(cat "$out/$1.status" 2>/dev/null || echo none)
  if [ "$status" != 0 ] || ! grep -q "$2" "$out/$1.out" || grep -q -E "Sanitizer|runtime error" "$out/$1.err"; then
    echo "desktop, $1: status $status" >&2
    cat "$out/$1.out" "$out/$1.err" >&2
    failed=1
  else
    echo "desktop, $1: ok ($(tr -d '\r' <"$out/$1.out" | tail -n 1))"
  fi
}
check whole "Coitus Interruptus."
check part7 "Loputtomaan suohautaan..."
exit "$failed"
