#!/usr/bin/env bash
# Runs the desktop show of a sanitizer build in a virtual X server with SDL's
# dummy audio driver: the whole show for a few seconds, ended with Ctrl+C,
# part 7 to its end, and part 6 for two seconds, ended with SIGTERM. Fails on
# a wrong status, a missing farewell or any sanitizer report.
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

# timeout hands the show Ctrl+C with its default action, which ends the
# process until the show has set its own handler; so the Ctrl+C waits until
# the show catches it (SigCgt bit 2), however slowly a cold machine starts
# it. It goes to the show itself: timeout would pass it on twice (to its
# child and to its process group), and a second Ctrl+C before the first was
# noticed ends the show at once, as it should. The time limits only guard a
# hung show.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  bin=$1 data=$2 out=$3 seconds=$4
  # The show under timeout $1, once it catches the signals of mask $2.
  show_catching() {
    local show caught
    for _ in $(seq 1200); do
      show=$(pgrep -P "$1" | head -n 1 || true)
      caught=$(awk "/^SigCgt:/ {print \$2}" "/proc/$show/status" 2>/dev/null || true)
      # (before its exec the child is a copy of timeout, which catches them too)
      if [ -n "$caught" ] && [ "$(readlink "/proc/$show/exe")" = "$bin" ] && (( 0x$caught & $2 )); then break; fi
      sleep 0.1
    done
    echo "$show"
  }
  timeout -s KILL 300 "$bin" --data "$data" >"$out/whole.out" 2>"$out/whole.err" &
  pid=$!
  show=$(show_catching "$pid" 0x2)
  sleep "$seconds"
  kill -INT "$show"
  wait "$pid"
  echo $? >"$out/whole.status"
  timeout -s KILL 300 "$bin" --data "$data" --part 7 >"$out/part7.out" 2>"$out/part7.err"
  echo $? >"$out/part7.status"
  timeout -s KILL 300 "$bin" --data "$data" --part 6 >"$out/term.out" 2>"$out/term.err" &
  pid=$!
  show=$(show_catching "$pid" 0x4000)
  sleep 2
  kill -TERM "$show"
  wait "$pid"
  echo $? >"$out/term.status"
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
check term "Coitus Interruptus."
exit "$failed"
