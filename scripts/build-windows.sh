#!/usr/bin/env bash
# Cross-builds the Windows (x86-64) executables into build-windows/ with mingw-w64,
# CMake and Ninja (the project with cmake/mingw-w64-x86_64.cmake), after installing
# the Debian packages that the build and the Wine tests need. Leaves in
# build-windows/: velmora7-import.exe (the window) and velmora7-import-cli.exe
# (the command line), each linked statically, no DLL to ship, and stripped, their
# debugging information beside them (velmora7-import.debug,
# velmora7-import-cli.debug); velmora7-import-setup.exe, the installer of both
# (made with nsis' makensis), and velmora7-path.exe, the program it changes the
# system's PATH with.
# Only the installer, once this has run: cmake --build build-windows --target installer
# Environment: VELMORA_JOBS (parallel jobs, default 2), VELMORA_BUILD_LOCK (a file
# that every configure and build step holds with flock, so that builds on one
# machine never overlap; default /tmp/velmora-build.lock).
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/deps.sh
# shellcheck disable=SC2086
velmora_install_packages $VELMORA_WINDOWS_PACKAGES
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix cmake ninja flock wine; do
  command -v "$tool" >/dev/null || { echo "build-windows: $tool is missing after installing" >&2; exit 1; }
done

build=build-windows
jobs=${VELMORA_JOBS:-2}
lock=${VELMORA_BUILD_LOCK:-/tmp/velmora-build.lock}
locked() { flock "$lock" "$@"; }

started=$SECONDS
locked cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
locked cmake --build "$build" -j "$jobs"
echo "Windows build done in $((SECONDS - started)) s" >&2
