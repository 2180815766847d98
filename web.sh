#!/usr/bin/env bash
# The show in a web page.
#   ./web.sh build   installs what is missing, builds the page into build-web/site/
#   ./web.sh [serve] builds it and serves it on 127.0.0.1 (PORT, default 8000)
#   ./web.sh test    builds it and runs the end-to-end test in headless Chromium
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
command=${1:-serve}
site=build-web/site
jobs=$(nproc 2>/dev/null || echo 2)
# The frame of the show the preview of links shows (the title over the
# lake), drawn at 640 x 480 like the window's 4:3 picture.
preview_part=2
preview_tick=570

. tools/install_packages.sh

build() {
  install_packages emscripten python3 brotli gzip netpbm
  # Node.js and npm may come from elsewhere than Debian; Debian's when missing.
  command -v node >/dev/null || install_packages nodejs
  command -v npm >/dev/null || install_packages npm
  # The material (and the native show, the reference of the tests) come
  # from the native build.
  if [ -f build/CMakeCache.txt ]; then
    cmake --build build -j"$jobs" --target data seitseman icon
  else
    ./tools/setup.sh
  fi

  # Debian's Emscripten runs its optimizer under the machine's Node.js with
  # Debian's own modules.
  export NODE_PATH=/usr/share/nodejs
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  emcmake cmake -S . -B build-web/cmake -DCMAKE_BUILD_TYPE=Release \
    -DSEITSEMAN_WEB_DATA="$root/build/data" "${launcher[@]}" >/dev/null
  cmake --build build-web/cmake -j"$jobs"

  # The module player, from the npm registry at the version web/package.json names.
  mkdir -p build-web/npm
  if ! cmp -s web/package.json build-web/npm/package.json || [ ! -d build-web/npm/node_modules/chiptune3 ]; then
    cp web/package.json build-web/npm/package.json
    npm install --prefix build-web/npm --no-audit --no-fund --loglevel=error
  fi

  rm -rf "$site"
  mkdir -p "$site/player"
  cp web/index.html web/page.js "$site/"
  cp build-web/cmake/out/seitseman.js build-web/cmake/out/seitseman.wasm build-web/cmake/out/seitseman.data "$site/"
  local player=build-web/npm/node_modules/chiptune3
  cp "$player/chiptune3.js" "$player/chiptune3.worklet.js" "$player/libopenmpt.worklet.js" "$site/player/"
  cp "$player/LICENSE" "$site/player/LICENSE.chiptune3"

  # The program's icon, and a frame of the show for the preview of links.
  cp build/icons/hicolor/256x256/apps/seitseman.png "$site/icon.png"
  local frame
  frame=build-web/preview/frame_$(printf %06d "$preview_tick").png
  if [ ! -f "$frame" ] || [ build/data/.made -nt "$frame" ] || [ build/src/app/seitseman -nt "$frame" ]; then
    rm -rf build-web/preview
    build/src/app/seitseman --data build/data --capture build-web/preview \
      --part "$preview_part" --from "$preview_tick" --to "$preview_tick" >/dev/null
  fi
  # Columns exactly doubled, rows 2.4 times by area (the blend only where
  # a row of the screen ends inside a row of the preview).
  pngtopam "$frame" | pamscale -width 640 -height 480 | pnmtopng -compression 9 >"$site/preview.png"

  # The size of what the page loads, for its progress bar.
  local bytes
  bytes=$(cat "$site"/seitseman.js "$site"/seitseman.wasm "$site"/seitseman.data | wc -c)
  sed -i "s/@BYTES@/$bytes/" "$site/index.html"

  compress
  echo "The page is in $site/"
}

# Compressed copies beside the files, for servers that send them as they are.
# brotli -q 11 takes many seconds on the data, so the copies are kept in
# build-web/compressed named by the content they were made from, made only
# for content not seen before, and forgotten when no file has it any more.
compress() {
  local kept=build-web/compressed
  mkdir -p "$kept"
  local used
  used=$(find "$site" -type f \( -name '*.html' -o -name '*.js' -o -name '*.wasm' -o -name '*.data' \) -print0 |
    KEPT=$kept xargs -0 -n 1 -P "$jobs" sh -c '
      set -e
      sum=$(sha256sum <"$0" | cut -c 1-64)
      if [ ! -f "$KEPT/$sum.br" ]; then brotli -q 11 -c "$0" >"$KEPT/$sum.br.tmp"; mv "$KEPT/$sum.br.tmp" "$KEPT/$sum.br"; fi
      if [ ! -f "$KEPT/$sum.gz" ]; then gzip -9 -n -c "$0" >"$KEPT/$sum.gz.tmp"; mv "$KEPT/$sum.gz.tmp" "$KEPT/$sum.gz"; fi
      cp "$KEPT/$sum.br" "$0.br"
      cp "$KEPT/$sum.gz" "$0.gz"
      echo "$sum"')
  local f
  for f in "$kept"/*; do
    grep -qxF "$(basename "$f" | cut -c 1-64)" <<<"$used" || rm -f "$f"
  done
}

case "$command" in
  build)
    build
    ;;
  serve)
    build
    port=${PORT:-8000}
    exec python3 web/serve.py "$site" --port "$port"
    ;;
  test)
    build
    install_packages chromium node-ws
    NODE_PATH=/usr/share/nodejs node tests/web/browser_test.js "$site" build/src/app/seitseman build/data web/serve.py
    ;;
  *)
    echo "usage: ./web.sh [build|serve|test]" >&2
    exit 2
    ;;
esac
