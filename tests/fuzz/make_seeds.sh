#!/usr/bin/env bash
# Makes the fuzz targets' seed corpora from a folder of generated data:
#   make_seeds.sh DATA_DIR OUT_DIR [PZX_TOOL]
#     ->   OUT_DIR/{pzx,mesh,palette,options,picture}/
# With the picture tool given, the pictures' PNG seeds are its exports.
set -euo pipefail
data=$1
out=$2
tool=${3:-}
[ -d "$data" ] || { echo "make_seeds.sh: no data folder $data (build the data first)" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"/{pzx,mesh,palette,options,picture}

# The 128-byte header of a 256-colour PCX: window X0..X1 by Y0..Y1 (16-bit
# values as \xLL\xHH) and scan lines of LINE bytes.
pcx_header() {  # X0 Y0 X1 Y1 LINE
  printf "\x0a\x05\x01\x08$1$2$3$4\x48\x00\x48\x00"
  head -c 48 /dev/zero
  printf "\x00\x01$5\x01\x00"
  head -c 58 /dev/zero
}

shopt -s nullglob nocaseglob
for f in "$data"/*.pzx; do
  name=$(basename "$f")
  # The first 2 kB of the picture's codes under the header of a 64 x 32
  # picture: real code streams at a size the fuzzer goes through quickly.
  { printf '\x3f\x00\x1f\x00'; head -c 2052 "$f" | tail -c +5; } >"$out/pzx/$name"
  # The palette tail with a little in front of it.
  tail -c 800 "$f" >"$out/palette/$name.tail"
  # A 64 x 32 PCX whose codes are the picture's codes, and the picture's
  # palette behind its marker; every other one a 63 x 31 window at (5, 1) in
  # scan lines padded to 64 bytes.
  if [ $((${#name} % 2)) -eq 0 ]; then
    pcx_header '\x00\x00' '\x00\x00' '\x3f\x00' '\x1f\x00' '\x40\x00'
  else
    pcx_header '\x05\x00' '\x01\x00' '\x43\x00' '\x1f\x00' '\x40\x00'
  fi >"$out/picture/$name.pcx"
  { head -c 4100 "$f" | tail -c +5; printf '\x0c'; tail -c 768 "$f"; } >>"$out/picture/$name.pcx"
  # The picture's 64 x 32 seed as the tool exports it.
  if [ -n "$tool" ]; then
    "$tool" export "$out/pzx/$name" "$out/picture/$name.png" >/dev/null
  fi
done
for f in "$data"/*.dat; do
  name=$(basename "$f")
  if [ "$(stat -c %s "$f")" -eq 32768 ]; then
    cp "$f" "$out/palette/$name"   # a colour table
  else
    # A morph mesh, and the drawing after it: the whole screen, at the
    # origin, half way, at 12 %.
    { cat "$f"; printf '\x00\x50\x00\x32\x00\x00\x00\x00\x00\xf4\x01\x0b'; } >"$out/mesh/$name"
  fi
done
shopt -u nullglob nocaseglob

# Command lines, arguments separated by zero bytes.
n=0
while IFS= read -r line; do
  n=$((n + 1))
  printf '%s' "$line" | tr ' ' '\0' >"$out/options/args$n"
done <<'LINES'
--part 7
--headless --keys 120:esc,400:space,500:a
--capture /tmp/cap --from 5 --to 9
--scale 3 --no-aspect --fullscreen
--data . --mute --part 2
--timedemo --part 4
--help
--version
--keys 0:enter --from 1
LINES
echo "seed corpora in $out: $(ls "$out"/pzx | wc -l) pictures, $(ls "$out"/mesh | wc -l) meshes," \
  "$(ls "$out"/palette | wc -l) palettes and tables, $n command lines, $(ls "$out"/picture | wc -l) PCX and PNG files"
