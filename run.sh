#!/usr/bin/env bash
# Sets everything up and starts the show. Arguments pass through to the show,
# for example ./run.sh --fullscreen or ./run.sh --part 7.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh >&2
cd build/data
exec ../src/app/seitseman "$@"
