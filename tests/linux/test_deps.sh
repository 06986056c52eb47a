#!/usr/bin/env bash
# scripts/deps.sh with VELMORA_NO_INSTALL=1 installs nothing: it names what is
# missing, and goes on; packages that are there are not named.
#   test_deps.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
# Stand-ins for the installers, which only record that they were called.
for tool in apt-get sudo; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/called"\n' "$tool" "$fake" >"$fake/$tool"
  chmod +x "$fake/$tool"
done
present=$(dpkg-query -W -f='${Package}\n' 'bash' 2>/dev/null | head -n 1)
output=$(PATH="$fake:$PATH" VELMORA_NO_INSTALL=1 bash -c \
  ". '$source_dir/scripts/deps.sh' && velmora_install_packages $present velmora-absent-package-a velmora-absent-package-b && echo went-on" 2>&1)
echo "$output"
failed=0
[ ! -e "$fake/called" ] || { echo "an installer was called:"; cat "$fake/called"; failed=1; }
grep -q "velmora-absent-package-a velmora-absent-package-b" <<<"$output" || { echo "the missing packages are not named"; failed=1; }
if [ -n "$present" ] && grep -q -- " $present\b" <<<"$output"; then
  echo "a package that is installed is named: $present"
  failed=1
fi
grep -qx went-on <<<"$output" || { echo "deps.sh did not go on"; failed=1; }
exit $failed
