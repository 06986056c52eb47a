#!/usr/bin/env bash
# The Debian package: CPack makes it from the build folder's programs into a
# temporary folder, and it holds both programs, the desktop entry, the icon, the
# AppStream description, the manual pages and the licence, recommends fonts-wine
# and depends on the libraries the programs link.
#   test_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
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
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no single .deb in $out"; ls "$out"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$out/files"
failed=0
expect() {
  if ! grep -qxF "$1" "$out/files"; then
    echo "missing from the package: $1"
    failed=1
  fi
}
expect /usr/bin/velmora7-import
expect /usr/bin/velmora7-import-cli
expect /usr/share/applications/velmora7-import.desktop
expect /usr/share/icons/hicolor/scalable/apps/velmora7-import.svg
expect /usr/share/icons/hicolor/48x48/apps/velmora7-import.png
expect /usr/share/metainfo/com.dravenholt.Velmora7Import.metainfo.xml
expect /usr/share/doc/velmora7-import/copyright
# The manual pages, of those programs that have one in the sources.
for page in "$source"/app/qt/*.1 "$source"/app/cli/*.1; do
  [ -f "$page" ] || continue
  name=$(basename "$page")
  grep -qE "^/usr/share/man/man1/$name(\.gz)?\$" "$out/files" || { echo "missing from the package: $name"; failed=1; }
done

[ "$(dpkg-deb -f "$deb" Package)" = velmora7-import ] || { echo "Package: $(dpkg-deb -f "$deb" Package)"; failed=1; }
version=$(dpkg-deb -f "$deb" Version)
[ "$version" = 7.01 ] || { echo "Version: $version"; failed=1; }
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *fonts-wine* ]] || { echo "Recommends: $recommends"; failed=1; }
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3-0; do
  [[ $depends == *"$library"* ]] || { echo "Depends lacks $library: $depends"; failed=1; }
done

# The desktop entry names the icon installed, and the AppStream description the
# desktop entry.
dpkg-deb -x "$deb" "$out/root"
grep -qx "Icon=velmora7-import" "$out/root/usr/share/applications/velmora7-import.desktop" \
  || { echo "the desktop entry does not name the icon velmora7-import"; failed=1; }
grep -q '<launchable type="desktop-id">velmora7-import.desktop</launchable>' \
  "$out/root/usr/share/metainfo/com.dravenholt.Velmora7Import.metainfo.xml" \
  || { echo "the AppStream description does not launch velmora7-import.desktop"; failed=1; }

if [ $failed -ne 0 ]; then
  echo "--- the package holds:"
  cat "$out/files"
  exit 1
fi
echo "the package holds all it should"
