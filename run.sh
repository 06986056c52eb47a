#!/usr/bin/env bash
# Builds the program and opens its window; with options, runs the command line:
#   ./run.sh                       the window
#   ./run.sh -s V6DIR -d V7DIR -y  the command line (see README.md)
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
velmora_install_deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target velmora7-import velmora7-import-cli >/dev/null
if [ $# -eq 0 ]; then
  exec ./build/app/velmora7-import
fi
exec ./build/app/velmora7-import-cli "$@"
