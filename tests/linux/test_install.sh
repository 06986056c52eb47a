#!/usr/bin/env bash
# A plain install (cmake --install, here into a DESTDIR under /usr/local)
# installs both programs, their manual pages, the report's schema, the desktop
# entry and the copyright files, and none of the files that only the Debian
# packages hold: the Debian changelogs and the lintian overrides.
#   test_install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
if ! DESTDIR=$root cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  exit 1
fi

failed=0
for file in bin/velmora7-import-cli bin/velmora7-import share/man/man1/velmora7-import-cli.1.gz \
            share/man/man1/velmora7-import.1.gz share/velmora7-import-cli/report.schema.json \
            share/applications/velmora7-import.desktop share/doc/velmora7-import-cli/copyright \
            share/doc/velmora7-import/copyright; do
  [ -f "$root/usr/local/$file" ] || { echo "not installed: $file"; failed=1; }
done
debian=$(cd "$root" && find . -name 'changelog.Debian*' -o -path '*/lintian*')
[ -z "$debian" ] || { echo "installed, though only the Debian packages hold them:"; echo "$debian"; failed=1; }
# Only what is under the prefix.
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 2 ! -path ./usr ! -path ./usr/local)
[ -z "$outside" ] || { echo "installed outside /usr/local:"; echo "$outside"; failed=1; }
[ $failed -eq 0 ] && echo "a plain install holds the programs and none of the Debian packages' own files"
exit $failed
