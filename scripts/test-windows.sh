#!/usr/bin/env bash
# Builds the Windows executables (scripts/build-windows.sh), then runs their tests
# under Wine through CTest, in a Wine prefix of their own inside build-windows/.
# Fails when Wine is missing or cannot set up the prefix; never skips.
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

# The prefix's wineserver stops by itself once the tests are done; waiting for it
# leaves nothing running. It is stopped if it has not after a minute.
stop_wineserver() {
  timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
}
trap stop_wineserver EXIT

booted=$SECONDS
if ! wine wineboot -i >"$build/wineboot.log" 2>&1; then
  echo "test-windows: wineboot -i failed:" >&2
  cat "$build/wineboot.log" >&2
  exit 1
fi
echo "Wine prefix ready in $((SECONDS - booted)) s" >&2

tested=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure || status=$?
echo "Windows tests ran in $((SECONDS - tested)) s" >&2
# Checks that this system cannot make are reported by the tests; show them.
grep -h 'SKIPPED' "$build/Testing/Temporary/LastTest.log" >&2 || true
echo "test-windows: $((SECONDS - started)) s in all" >&2
exit $status
