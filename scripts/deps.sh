# Installs the Debian packages the project needs that are missing. Sourced by
# run.sh, test.sh and scripts/build-windows.sh. With VELMORA_NO_INSTALL=1 nothing
# is installed: the missing packages are only named, on standard error.
# The window's tests drive it on an X server of their own (Xvfb) with the
# operator's keys and clicks (xdotool).
VELMORA_LINUX_PACKAGES="g++ cmake ninja-build pkg-config qt6-base-dev libsqlite3-dev sqlite3 libacl1-dev libattr1-dev doctest-dev
  nlohmann-json3-dev libcli11-dev fonts-dejavu-core fonts-wine appstream desktop-file-utils dpkg-dev file lintian
  python3-jsonschema xvfb xauth xdotool"
# The Windows build: mingw-w64 cross compilers, nsis for the installer, and Wine
# (with Xvfb, and xdotool for the keys and clicks, for the window) to run its tests.
VELMORA_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix nsis wine wine64 xvfb xauth
  xdotool doctest-dev nlohmann-json3-dev libcli11-dev cmake ninja-build util-linux python3-jsonschema"

velmora_install_packages() {
  local missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  if [ "${VELMORA_NO_INSTALL:-0}" = 1 ]; then
    echo "Missing (VELMORA_NO_INSTALL=1, not installed):$missing" >&2
    return 0
  fi
  echo "Installing:$missing" >&2
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

# The Linux build's packages, and any others named.
velmora_install_deps() {
  # shellcheck disable=SC2086
  velmora_install_packages $VELMORA_LINUX_PACKAGES "$@"
}
