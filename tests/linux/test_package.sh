#!/usr/bin/env bash
# The Debian packages: CPack makes both from the build folder's programs into a
# temporary folder, in one run. velmora7-import-cli holds the command line and
# its manual page and needs no Qt library at all; velmora7-import holds the
# window, the desktop entry, the icon, the AppStream description and its manual
# page, recommends fonts-wine and depends on the first. The command line runs in
# a root that holds only its package and what that depends on. Both have their
# copyright file, in Debian's machine-readable form, and changelog; the members
# of their archives are in the order of their names, at the time of the last
# commit; and lintian, with its informational and pedantic tags, finds nothing
# in either but the tag they override.
#   test_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
for tool in cpack dpkg-deb dpkg-shlibdeps file lintian python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
    exit 77
  fi
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! (cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1); then
  cat "$out/cpack.log"
  exit 1
fi
version=$(sed -n 's/^project(Velmora7Import VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")-1
cli=$out/velmora7-import-cli_${version}_$(dpkg --print-architecture).deb
gui=$out/velmora7-import_${version}_$(dpkg --print-architecture).deb
for deb in "$cli" "$gui"; do
  [ -f "$deb" ] || { echo "missing: $(basename "$deb"); made:"; ls "$out"; exit 1; }
done
echo "packages: $(basename "$cli") $(basename "$gui")"

failed=0
fail() {
  echo "$1"
  failed=1
}
# expect PACKAGE PATH: the package holds the file.
expect() {
  dpkg-deb -c "$1" | awk '{print $NF}' | sed 's|^\./|/|' | grep -qxF "$2" || fail "missing from $(basename "$1"): $2"
}
expect "$cli" /usr/bin/velmora7-import-cli
expect "$cli" /usr/share/man/man1/velmora7-import-cli.1.gz
expect "$cli" /usr/share/velmora7-import-cli/report.schema.json
expect "$gui" /usr/bin/velmora7-import
expect "$gui" /usr/share/man/man1/velmora7-import.1.gz
expect "$gui" /usr/share/applications/velmora7-import.desktop
expect "$gui" /usr/share/icons/hicolor/scalable/apps/velmora7-import.svg
expect "$gui" /usr/share/icons/hicolor/48x48/apps/velmora7-import.png
expect "$gui" /usr/share/metainfo/com.dravenholt.Velmora7Import.metainfo.xml
for deb in "$cli" "$gui"; do
  package=$(dpkg-deb -f "$deb" Package)
  expect "$deb" "/usr/share/doc/$package/copyright"
  expect "$deb" "/usr/share/doc/$package/changelog.Debian.gz"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$package: Version $(dpkg-deb -f "$deb" Version)"
  [[ $(dpkg-deb -f "$deb" Maintainer) == *"<"*"@"*">" ]] || fail "$package: Maintainer $(dpkg-deb -f "$deb" Maintainer)"
done
# Each program in its own package only.
dpkg-deb -c "$cli" | grep -q 'usr/bin/velmora7-import$' && fail "the command line's package holds the window"
dpkg-deb -c "$gui" | grep -q 'usr/bin/velmora7-import-cli$' && fail "the window's package holds the command line"

cli_depends=$(dpkg-deb -f "$cli" Depends)
for library in libsqlite3-0; do
  [[ $cli_depends == *"$library"* ]] || fail "velmora7-import-cli: Depends lacks $library: $cli_depends"
done
# No Qt at all, and so no ICU: the command line reads its settings without Qt.
[[ $cli_depends == *libqt6* || $cli_depends == *libicu* ]] && fail "velmora7-import-cli: Depends on Qt or ICU: $cli_depends"
for library in libqt6gui6 libqt6widgets6 velmora7-import; do
  [[ $cli_depends == *"$library "* || $cli_depends == *"$library," || $cli_depends == *"$library" ]] \
    && fail "velmora7-import-cli: Depends on $library: $cli_depends"
done
# Installed on a system without Qt: a root that holds nothing but the command
# line's package and the files of the packages it depends on (as this machine
# has them), where it imports a version-6 Language.db (its settings read, SQLite
# and the version-7 file made). It needs root, for chroot.
if [ "$(id -u)" = 0 ] && command -v chroot >/dev/null && command -v sqlite3 >/dev/null; then
  root=$out/cli-root
  mkdir -p "$root/tmp" "$root/v6" && chmod 1777 "$root/tmp"
  # The top folders that are links here (/lib to usr/lib, ...) are links there.
  for top in bin sbin lib lib32 lib64 libx32; do
    if [ -L "/$top" ]; then ln -s "$(readlink "/$top")" "$root/$top"; fi
  done
  for package in $(tr ',' '\n' <<< "$cli_depends" | sed 's/|.*//; s/(.*)//' | tr -d ' '); do
    dpkg -L "$package" | while read -r file; do
      if [ -L "$file" ] || [ -f "$file" ]; then
        (cd / && cp -a --parents "$(readlink -f "$(dirname "$file")" | cut -c2-)/$(basename "$file")" "$root")
      fi
    done
  done
  dpkg-deb -x "$cli" "$root"
  if find "$root" -name 'libQt6*' -o -name 'libicu*' | grep -q .; then fail "the root without Qt holds Qt or ICU"; fi
  sqlite3 "$root/v6/Language.db" "CREATE TABLE Language (Property TEXT PRIMARY KEY, Lang1 TEXT, Lang2 TEXT,
    Lang3 TEXT, Lang4 TEXT, Lang5 TEXT); INSERT INTO Language VALUES ('Welcome', 'Hello', '', '', '', '');"
  if ! env -i HOME=/tmp PATH=/usr/bin "$(command -v chroot)" "$root" velmora7-import-cli -s /v6 -d /v7 -o language -y \
       >"$out/chroot.log" 2>&1; then
    fail "the command line did not run on a system without Qt: $(cat "$out/chroot.log")"
  fi
  [ "$(sqlite3 "$root/v7/Language.db" 'SELECT Lang1 FROM Language' 2>&1)" = Hello ] \
    || fail "the command line on a system without Qt made no Language.db: $(cat "$out/chroot.log")"
else
  echo "not run as root: the command line was not tried on a system without Qt"
fi
gui_depends=$(dpkg-deb -f "$gui" Depends)
for library in "velmora7-import-cli (= $version)" libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3-0; do
  [[ $gui_depends == *"$library"* ]] || fail "velmora7-import: Depends lacks $library: $gui_depends"
done
[[ $(dpkg-deb -f "$gui" Recommends) == *fonts-wine* ]] || fail "velmora7-import: Recommends $(dpkg-deb -f "$gui" Recommends)"

# The desktop entry names the icon installed, and the AppStream description the
# desktop entry and this release.
dpkg-deb -x "$gui" "$out/root"
grep -qx "Icon=velmora7-import" "$out/root/usr/share/applications/velmora7-import.desktop" \
  || fail "the desktop entry does not name the icon velmora7-import"
grep -q '<launchable type="desktop-id">velmora7-import.desktop</launchable>' \
  "$out/root/usr/share/metainfo/com.dravenholt.Velmora7Import.metainfo.xml" \
  || fail "the AppStream description does not launch velmora7-import.desktop"
grep -q "<release version=\"${version%-1}\"" "$out/root/usr/share/metainfo/com.dravenholt.Velmora7Import.metainfo.xml" \
  || fail "the AppStream description does not name this release"

# The copyright file, the same in both, in Debian's machine-readable form.
copyright=$out/root/usr/share/doc/velmora7-import/copyright
python3 "$source/tests/linux/check-copyright.py" "$copyright" "$source" || fail "the copyright file is not well formed"
dpkg-deb --fsys-tarfile "$cli" | tar -xOf - ./usr/share/doc/velmora7-import-cli/copyright | cmp -s - "$copyright" \
  || fail "the two packages' copyright files differ"

# The members of each archive in the order of their names, and every one at the
# time of the last commit (SOURCE_DATE_EPOCH when the caller sets it).
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || true)}
for deb in "$cli" "$gui"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|/$||' | LC_ALL=C sort -c \
    || fail "$(basename "$deb"): its files are not in the order of their names"
  [ -n "$epoch" ] || continue
  stamp=$(TZ=UTC LC_ALL=C date -d "@$epoch" '+%b %e %H:%M %Y')
  others=$(TZ=UTC LC_ALL=C ar tv "$deb" | grep -vF " $stamp " || true)
  stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
  for part in --ctrl-tarfile --fsys-tarfile; do
    others+=$(dpkg-deb "$part" "$deb" | TZ=UTC tar -tv --full-time | grep -vF " $stamp " || true)
  done
  [ -z "$others" ] || fail "$(basename "$deb"): members not at the last commit's time ($stamp):
$others"
done

# lintian, with the informational and pedantic tags too: no tag at all but the
# one the packages override.
lintian --display-info --pedantic --tag-display-limit 0 "$cli" "$gui" >"$out/lintian.log" 2>&1 || true
cat "$out/lintian.log"
grep -qE '^[EWIPX]: ' "$out/lintian.log" && fail "lintian reports tags"

[ $failed -eq 0 ] || exit 1
echo "both packages hold all they should, and lintian is content"
