# Installs the Debian packages the project needs that are missing. Sourced by
# run.sh, test.sh and the scripts of scripts/. With VELMORA_NO_INSTALL=1 nothing
# is installed: the missing packages are only named, on standard error.
#
# What the programs need to be built and to run, and no more: what run.sh
# installs. The window is laid out for Tahoma, which fonts-wine brings; the
# SQLite shell (sqlite3) writes the example folder of examples/make-example.sh.
VELMORA_LINUX_BUILD_PACKAGES="g++ cmake ninja-build pkg-config qt6-base-dev libsqlite3-dev libacl1-dev libattr1-dev
  libcli11-dev sqlite3 fonts-wine"
# What the tests need besides, and the tools that make the Debian packages
# (dpkg-shlibdeps, file) and check them (lintian). The window's tests drive it
# on an X server of their own (Xvfb) with the operator's keys and clicks
# (xdotool); the desktop entry and the AppStream description are checked with
# their validators, the reports against their schema with jsonschema.
VELMORA_LINUX_TEST_PACKAGES="doctest-dev nlohmann-json3-dev python3-jsonschema fonts-dejavu-core appstream
  desktop-file-utils dpkg-dev file lintian xvfb xauth xdotool"
VELMORA_LINUX_PACKAGES="$VELMORA_LINUX_BUILD_PACKAGES $VELMORA_LINUX_TEST_PACKAGES"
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

# What the programs need to be built and to run, and any others named.
velmora_install_build_deps() {
  # shellcheck disable=SC2086
  velmora_install_packages $VELMORA_LINUX_BUILD_PACKAGES "$@"
}

# The Linux build's packages and its tests', and any others named.
velmora_install_deps() {
  # shellcheck disable=SC2086
  velmora_install_packages $VELMORA_LINUX_PACKAGES "$@"
}
