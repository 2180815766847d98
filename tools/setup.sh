#!/usr/bin/env bash
# Installs what the project needs from Debian (when missing), then configures
# and builds it in Release into build/, which also makes the data in build/data.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/install_packages.sh

packages=(build-essential cmake pkg-config libsdl2-dev libxmp-dev libcairo2-dev libpng-dev
          libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-dejavu-extra
          clang libclang-rt-dev xvfb xauth xdotool x11-apps openbox python3
          libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
          dpkg-dev lintian appstream desktop-file-utils)
install_packages "${packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j"$jobs"
