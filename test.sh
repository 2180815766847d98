#!/usr/bin/env bash
# Sets everything up and runs every test: unit and end-to-end tests on the
# Release build, then the unit tests and one headless run of the whole show
# built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

echo "== unit and end-to-end tests"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== sanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEITSEMAN_SANITIZE=ON \
  -DSEITSEMAN_DESKTOP=OFF -DSEITSEMAN_BENCH=OFF -DSEITSEMAN_DATA=OFF
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L unit

echo "== the whole show, headless, under the sanitizers"
out=$(build-asan/src/app/seitseman --headless --data build/data)
printf '%s\n' "$out"
case "$out" in
  *"Loputtomaan suohautaan..."*) echo "whole show: ok" ;;
  *) echo "whole show: no farewell" >&2; exit 1 ;;
esac

echo "== the show in a web page, in headless Chromium"
./web.sh test
