#!/usr/bin/env bash
# Sets everything up and runs every test: unit and end-to-end tests on the
# Release build, its Debian package and full screen in a virtual X server;
# then, built with AddressSanitizer and UndefinedBehaviorSanitizer, the unit
# tests, one headless run of the whole show and the desktop show in a
# virtual X server; the desktop show again built with ThreadSanitizer; and each
# fuzz target for a bounded time (SEITSEMAN_FUZZ_SECONDS, default 60).
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

echo "== unit and end-to-end tests"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== the Debian package"
tests/package_check.sh build

echo "== full screen under a bare X server and under a window manager"
tests/fullscreen_check.sh build/src/app/seitseman build/data

echo "== sanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEITSEMAN_SANITIZE=ON \
  -DSEITSEMAN_DESKTOP=ON -DSEITSEMAN_BENCH=OFF -DSEITSEMAN_DATA=OFF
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

echo "== the desktop show under the sanitizers"
LSAN_OPTIONS=suppressions=$PWD/tests/desktop_lsan.supp tests/desktop_check.sh build-asan/src/app/seitseman build/data

echo "== the desktop show under the thread sanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEITSEMAN_SANITIZE_THREAD=ON \
  -DSEITSEMAN_BENCH=OFF -DSEITSEMAN_DATA=OFF
cmake --build build-tsan -j"$jobs" --target seitseman
TSAN_OPTIONS=halt_on_error=1 tests/desktop_check.sh build-tsan/src/app/seitseman build/data

echo "== fuzzing"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSEITSEMAN_FUZZ=ON -DSEITSEMAN_DESKTOP=OFF -DSEITSEMAN_BENCH=OFF -DSEITSEMAN_DATA=OFF \
  -DSEITSEMAN_FUZZ_DATA="$PWD/build/data"
cmake --build build-fuzz -j"$jobs" --target fuzz
tests/fuzz/run.sh build-fuzz "${SEITSEMAN_FUZZ_SECONDS:-60}"

echo "== the show in a web page, in headless Chromium"
./web.sh test
