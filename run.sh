#!/usr/bin/env bash
# Sets everything up and starts the show. Arguments pass through to the show,
# for example ./run.sh --fullscreen or ./run.sh --part 7. The show runs in the
# folder it was started from (F12 screenshots land there) and finds the data
# the build made by itself.
#
# When nothing changed since the last good build the show starts at once.
# Otherwise one line says a build runs; its output goes to build/run.log,
# shown only when it fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
show="$here/build/src/app/seitseman"
stamp="$here/build/.run-built"

up_to_date() {
  [ -x "$show" ] && [ -e "$here/build/data/.made" ] && [ -e "$stamp" ] || return 1
  local newer
  newer=$(cd "$here" && find CMakeLists.txt src tools tests bench packaging -newer "$stamp" -print -quit 2>/dev/null)
  [ -z "$newer" ]
}

if ! up_to_date; then
  mkdir -p "$here/build"
  log="$here/build/run.log"
  echo "Building the show (its output goes to build/run.log)..." >&2
  # Stamped with the time the build starts, so that an edit made during it
  # counts as newer next time.
  touch "$stamp.new"
  if ! (cd "$here" && ./tools/setup.sh) >"$log" 2>&1; then
    cat "$log" >&2
    echo "run.sh: the build failed; its output is above and in $log" >&2
    rm -f "$stamp.new"
    exit 1
  fi
  mv "$stamp.new" "$stamp"
fi
exec "$show" "$@"
