#!/usr/bin/env bash
# Builds everything and runs every test through CTest:
# - on Linux, once in a normal build (with the system's SQLite, as the packages
#   are) and once under AddressSanitizer and UndefinedBehaviorSanitizer (with
#   the SQLite amalgamation the Windows build uses, so that the tests run
#   against both engines);
# - the fuzz targets a few seconds each on their committed corpus, with the SSE2
#   byte scans and without them;
# - then the Windows build, cross-compiled with mingw-w64: its tests under Wine,
#   and both command lines run on the same version-6 folders and compared.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
# shellcheck disable=SC2086
velmora_install_deps clang-14 libclang-rt-14-dev $VELMORA_WINDOWS_PACKAGES
jobs=$(nproc)
# Each stage's line tells when it began, in minutes and seconds from the start.
stage() { printf '== %s (at %d:%02d)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60)); }

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  rm -rf "$dir/tests/linux/home"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# The tests are on in both folders, whatever a run of run.sh, which builds
# without them, left in build/.
stage "normal build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
stage "sanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/linux/lsan.supp:print_suppressions=0
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_SQLITE_AMALGAMATION=ON -DBUILD_TESTING=ON
unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

stage "fuzz targets, a few seconds each on the committed corpus"
for simd in ON OFF; do
  dir=build-fuzz-simd-$simd
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
        -DCMAKE_CXX_COMPILER=clang++-14 -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_SIMD=$simd >/dev/null
  cmake --build "$dir" -j "$jobs" --target fuzzers
  ctest --test-dir "$dir" --output-on-failure
done

stage "Windows build, its tests under Wine, and both command lines compared"
VELMORA_LINUX_CLI=$PWD/build/app/velmora7-import-cli scripts/test-windows.sh
stage "every test passed"
