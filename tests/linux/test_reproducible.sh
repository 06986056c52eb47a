#!/usr/bin/env bash
# The same sources make the same Debian packages, byte for byte. Two builds,
# each in a fresh build folder of its own (of other names and depths, one with
# the tests and one without, under the umasks 022 and 077, at other times), make
# their packages with the target "packages" alone, which builds what they hold
# and no test; their packages are then compared.
#   test_reproducible.sh SOURCE_DIR
# The builds take CMAKE_BUILD_PARALLEL_LEVEL jobs each (2 when it is unset).
set -euo pipefail
source=$1
for tool in cmake cpack ninja dpkg-deb dpkg-shlibdeps file; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
    exit 77
  fi
done
# The packages' time is the sources' (their last commit's), not the caller's.
unset SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-2}

# build FOLDER UMASK TESTS: configures and makes the packages.
build() {
  mkdir -p "$(dirname "$1")"
  if ! (umask "$2" && cmake -S "$source" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$3" \
        && cmake --build "$1" -j "$jobs" --target packages) >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    exit 1
  fi
}
one=$work/one
two=$work/other/build-two
build "$one" 022 ON
build "$two" 077 OFF

failed=0
# The target built no test, though the first folder has them.
built_tests=$(find "$one/tests" -type f -name 'test_*' -perm -u+x 2>/dev/null)
[ -n "$(find "$one/tests" -name CTestTestfile.cmake 2>/dev/null)" ] \
  || { echo "the first build has no tests"; failed=1; }
[ -z "$built_tests" ] || { echo "the packages target built tests:"; echo "$built_tests"; failed=1; }

# unpack DEB FOLDER: the package's archive members, its control files and its files.
unpack() {
  mkdir -p "$2/control" "$2/data"
  (cd "$2" && ar x "$1" && tar -xf control.tar.* -C control && tar -xf data.tar.* -C data)
}
shopt -s nullglob
made=0
for deb in "$one"/package/*.deb; do
  name=$(basename "$deb")
  made=$((made + 1))
  if cmp "$deb" "$two/package/$name"; then
    echo "the same: $name ($(sha256sum <"$deb" | cut -c1-16))"
    continue
  fi
  failed=1
  # What differs: the members, their headers, the files in them and theirs.
  unpack "$deb" "$work/one-$name"
  unpack "$two/package/$name" "$work/two-$name"
  (cd "$work" && diff <(TZ=UTC ar tv "$deb") <(TZ=UTC ar tv "$two/package/$name")
   diff -r "one-$name" "two-$name"
   diff <(TZ=UTC tar -tvf "one-$name"/data.tar.*) <(TZ=UTC tar -tvf "two-$name"/data.tar.*)) || true
done
[ "$made" -eq 2 ] && [ "$(find "$two/package" -maxdepth 1 -name '*.deb' | wc -l)" -eq 2 ] \
  || { echo "not two packages in each build:"; ls "$one/package" "$two/package"; failed=1; }
[ $failed -eq 0 ] && echo "two builds made the same packages"
exit $failed
