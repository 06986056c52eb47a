#!/usr/bin/env bash
# Builds the program and opens its window; with options, runs the command line:
#   ./run.sh                       the window
#   ./run.sh -s V6DIR -d V7DIR -y  the command line (see README.md)
# What it does on the way (the packages it installs, the build and its
# progress) goes to standard error, a line a step; standard output is the
# command line's alone.
set -euo pipefail
cd "$(dirname "$0")"
say() { echo "run.sh: $*" >&2; }
. scripts/deps.sh
say "checking the Debian packages the build needs; those missing are installed (apt-get)"
velmora_install_build_deps
jobs=$(nproc)
if [ ! -f build/build.ninja ]; then
  # Without the tests, whose packages (scripts/deps.sh) run.sh does not install;
  # test.sh turns them on in the same folder.
  say "configuring the build in build/ (CMake, Ninja), without the tests"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  say "building the window and the command line on $jobs cores; the first build takes a few minutes"
fi
# The build's own progress, when there is anything to build.
cmake --build build -j "$jobs" --target velmora7-import velmora7-import-cli 2>&1 \
  | { grep -v '^ninja: no work to do\.$' || true; } >&2
if [ $# -eq 0 ]; then
  say "opening the window"
  exec ./build/app/velmora7-import
fi
exec ./build/app/velmora7-import-cli "$@"
