#!/usr/bin/env bash
# Makes docs/window-linux.png again: the window test's screenshot case, run with
# Qt's X11 platform on a bare X server (Xvfb, no window manager), in the build
# folder given by VELMORA_BUILD_DIR (build when unset). Its configure and build
# steps hold the build lock (VELMORA_BUILD_LOCK, default /tmp/velmora-build.lock),
# as scripts/build-windows.sh's do: run it without an outer flock.
#   scripts/screenshot-linux.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/deps.sh
velmora_install_deps
build=${VELMORA_BUILD_DIR:-build}
lock=${VELMORA_BUILD_LOCK:-/tmp/velmora-build.lock}
flock "$lock" cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=ON >/dev/null
flock "$lock" cmake --build "$build" --target test_mainform >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$out" && env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb \
   xvfb-run -a -s "-screen 0 1024x768x24" "$root/$build/tests/linux/test_mainform" screenshot)
cp "$out/window-linux.png" docs/window-linux.png
echo "docs/window-linux.png made again"
