#!/usr/bin/env bash
# Sets everything up and starts the show. Arguments pass through to the show,
# for example ./run.sh --fullscreen or ./run.sh --part 7. The show runs in the
# folder it was started from (F12 screenshots land there) and finds the data
# the build made by itself.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
(cd "$here" && ./tools/setup.sh >&2)
exec "$here/build/src/app/seitseman" "$@"
