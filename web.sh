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

. tools/install_packages.sh

build() {
  install_packages emscripten python3
  # Node.js and npm may come from elsewhere than Debian; Debian's when missing.
  command -v node >/dev/null || install_packages nodejs
  command -v npm >/dev/null || install_packages npm
  # The material (and the native show, the reference of the tests) come
  # from the native build.
  if [ -f build/CMakeCache.txt ]; then
    cmake --build build -j"$jobs" --target data seitseman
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
  echo "The page is in $site/"
}

case "$command" in
  build)
    build
    ;;
  serve)
    build
    port=${PORT:-8000}
    echo "Serving the show at http://127.0.0.1:$port/ (Ctrl+C ends)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
    ;;
  test)
    build
    install_packages chromium node-ws
    NODE_PATH=/usr/share/nodejs node tests/web/browser_test.js "$site" build/src/app/seitseman build/data
    ;;
  *)
    echo "usage: ./web.sh [build|serve|test]" >&2
    exit 2
    ;;
esac
