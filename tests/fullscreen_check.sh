#!/usr/bin/env bash
# Full screen in a 1920 x 1080 virtual X server, bare and under a light
# window manager (openbox): the show starts full screen, F11 leaves full
# screen and F11 enters it again. From a screenshot of the root window each
# time: full screen shows the whole 4:3 picture letterboxed to the display
# (1440 x 1080 between black bars), and the window comes back to its own
# size. With KEEP_DIR the screenshots are kept there as PNG to look at.
#   tests/fullscreen_check.sh BUILD/src/app/seitseman DATA_DIR
set -euo pipefail
bin=$(realpath "$1")
data=$(realpath "$2")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_AUDIODRIVER=dummy

# Prints "x0 y0 x1 y1" of the part of an XWD screenshot that is not black;
# writes it as PNG too when given a second name.
box() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
b = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', b[:100])
size, w, hh, order, bpp, bpl, ncolors = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
n = bpp // 8
data = b[size + 12 * ncolors:]
rows = [data[y * bpl:y * bpl + w * n] for y in range(hh)]
x0, y0, x1, y1 = w, hh, 0, 0
for y, row in enumerate(rows):
    lit = [x for x in range(w) if any(row[n * x:n * x + 3])]
    if lit:
        x0, x1, y0, y1 = min(x0, lit[0]), max(x1, lit[-1] + 1), min(y0, y), y + 1
print(x0, y0, x1, y1)
if len(sys.argv) > 2:
    def rgb(p):
        v = int.from_bytes(p, 'little' if order == 0 else 'big')
        return bytes((v >> 16 & 255, v >> 8 & 255, v & 255))
    raw = b''.join(b'\0' + b''.join(rgb(row[n * x:n * x + n]) for x in range(w)) for row in rows)
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
    open(sys.argv[2], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, hh, 8, 2, 0, 0, 0)) +
                                  chunk(b'IDAT', zlib.compress(raw, 1)) + chunk(b'IEND', b''))
PY
}

failed=0
for wm in none openbox; do
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    bin=$1 data=$2 out=$3 wm=$4
    if [ "$wm" != none ]; then "$wm" >/dev/null 2>&1 & fi
    sleep 1
    "$bin" --data "$data" --fullscreen --part 2 >/dev/null 2>"$out/$wm.err" &
    show=$!
    xdotool search --sync --name "Seitsem" >/dev/null
    sleep 3
    xwd -root -silent >"$out/$wm-full.xwd"
    xdotool key F11; sleep 2
    xwd -root -silent >"$out/$wm-window.xwd"
    xdotool key F11; sleep 2
    xwd -root -silent >"$out/$wm-again.xwd"
    kill -TERM "$show"; wait "$show" || true
  ' xvfb "$bin" "$data" "$out" "$wm"
  for shot in full window again; do
    keep=()
    [ -n "${KEEP_DIR:-}" ] && mkdir -p "$KEEP_DIR" && keep=("$KEEP_DIR/fullscreen-$wm-$shot.png")
    read -r x0 y0 x1 y1 < <(box "$out/$wm-$shot.xwd" "${keep[@]}")
    if [ "$shot" = window ]; then
      # The window's own 1280 x 960 (and a frame, with a window manager), within the display.
      ok=$(( x1 - x0 >= 1270 && x1 - x0 <= 1300 && y1 - y0 <= 1000 ))
    else
      # The picture between bars 240 pixels wide, as tall as the display (less
      # the picture's own dark rows).
      ok=$(( x0 >= 238 && x0 <= 242 && x1 >= 1678 && x1 <= 1682 && y1 - y0 >= 1000 ))
    fi
    if [ "$ok" = 1 ]; then
      echo "full screen, window manager $wm, $shot: ok (picture at $x0,$y0 to $x1,$y1)"
    else
      echo "full screen, window manager $wm, $shot: picture at $x0,$y0 to $x1,$y1" >&2
      cat "$out/$wm.err" >&2
      failed=1
    fi
  done
done
exit "$failed"
