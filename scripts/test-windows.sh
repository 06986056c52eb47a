#!/usr/bin/env bash
# Builds the Windows executables (scripts/build-windows.sh), then runs their tests
# under Wine through CTest, in a Wine prefix of their own inside build-windows/,
# and then both command lines on the same version-6 folders, comparing what they
# do (tests/e2e/compare-cli.sh). The Linux command line is VELMORA_LINUX_CLI when
# set; otherwise it is built in build/ (under the build lock, as every build).
# Fails when Wine is missing or cannot set up the prefix, when a test fails or
# when the two command lines differ; never skips.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
scripts/build-windows.sh

build=$PWD/build-windows
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
# No prompts to install Mono or Gecko: the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
command -v wine >/dev/null || { echo "test-windows: wine is missing" >&2; exit 1; }

# One wineserver of the prefix serves every test, and is stopped at the end: one
# that stopped by itself whenever no test ran for a moment could be going away
# just as the next test's program started, which then failed at once.
stop_wineserver() {
  wineserver -k 2>/dev/null || true
}
trap stop_wineserver EXIT

booted=$SECONDS
if ! wine wineboot -i >"$build/wineboot.log" 2>&1; then
  echo "test-windows: wineboot -i failed:" >&2
  cat "$build/wineboot.log" >&2
  exit 1
fi
echo "Wine prefix ready in $((SECONDS - booted)) s" >&2
timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
wineserver -p
# Wine's own services start with the first program and live as long as the
# wineserver: started here, away from CTest's pipes, which they would otherwise
# hold open after each test.
wine cmd /c exit </dev/null >/dev/null 2>&1

tested=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure || status=$?
echo "Windows tests ran in $((SECONDS - tested)) s" >&2
# Checks that this system cannot make are reported by the tests; show them.
grep -h 'SKIPPED' "$build/Testing/Temporary/LastTest.log" >&2 || true

. scripts/deps.sh
linux_cli=${VELMORA_LINUX_CLI:-}
if [[ -z $linux_cli ]]; then
  # The Linux build as test.sh makes it in build/, of this one program only.
  velmora_install_deps
  lock=${VELMORA_BUILD_LOCK:-/tmp/velmora-build.lock}
  flock "$lock" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  flock "$lock" cmake --build build -j "${VELMORA_JOBS:-2}" --target velmora7-import-cli
  linux_cli=$PWD/build/app/velmora7-import-cli
else
  # The comparison reads the databases with the SQLite shell.
  velmora_install_packages sqlite3
fi
compared=$SECONDS
tests/e2e/compare-cli.sh "$linux_cli" "$build/velmora7-import-cli.exe" || status=1
echo "Both command lines compared in $((SECONDS - compared)) s" >&2
echo "test-windows: $((SECONDS - started)) s in all" >&2
exit $status
