#!/usr/bin/env bash
# Builds the Debian package of a build folder and checks it: lintian finds no
# error, the menu entry and the catalogue entry validate, and the package
# unpacked into a scratch folder runs the whole show headless from there,
# started in another folder and without --data, finding its own data.
# Usage: tests/package_check.sh [BUILD_DIR] (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

rm -f "$build"/seitseman_*.deb
cmake --build "$build" --target package >"$build/package.log" 2>&1 || { cat "$build/package.log" >&2; exit 1; }
debs=("$build"/seitseman_*.deb)
deb="${debs[0]}"
[ -f "$deb" ] || { echo "package_check: no package was written into $build" >&2; exit 1; }
echo "package: $deb, $(stat -c %s "$deb") bytes"

echo "-- lintian"
lintian --fail-on error "$deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"

echo "-- the menu entry and the catalogue entry"
desktop-file-validate "$scratch/root/usr/share/applications/seitseman.desktop"
appstreamcli validate --no-net "$scratch"/root/usr/share/metainfo/*.metainfo.xml

echo "-- the show from the unpacked package"
mkdir "$scratch/elsewhere"
out=$(cd "$scratch/elsewhere" && "$scratch/root/usr/bin/seitseman" --headless 2>&1)
case "$out" in
  *"Loputtomaan suohautaan..."*) echo "the unpacked show found its data and ran to its end" ;;
  *) printf '%s\n' "$out" >&2; echo "package_check: the unpacked show did not run to its end" >&2; exit 1 ;;
esac
