#!/usr/bin/env bash
# Installs the Windows programs with their installer under Wine, silently as an
# administrator would (/S), checks what it put in place (the command line's
# folder on the system's PATH among it, the entry among the installed programs,
# the version resources, the programs stripped), uninstalls them and checks that
# all of it is gone and the PATH is as it was. Then, as an administrator who
# installs more than once: into another folder (the first installation goes),
# again with no folder named (an upgrade where the installation is); with a
# PATH longer than the installer's own strings, one that has the folder already,
# and one that cannot be changed (exit status 3). Each time one installation,
# one entry, one PATH entry at most, and the PATH as it was once uninstalled.
#   test-installer.sh SETUP.EXE OBJDUMP STRINGS   (WINEPREFIX names the prefix;
#                        OBJDUMP and STRINGS are the toolchain's objdump and strings)
set -euo pipefail
setup=$1
objdump=$2
strings=$3
: "${WINEPREFIX:?the Wine prefix}"
default_dir='C:\Program Files\Velmora 7 Import Utility'
other_dir='C:\Tools\V7 Import'
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmora 7 Import Utility"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
key="$uninstall_key\\Velmora7Import"
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
fail() { echo "test-installer: $*" >&2; exit 1; }
# The Unix path of a folder on C:.
unix_dir() { local dir=${1#C:\\}; echo "$WINEPREFIX/drive_c/${dir//\\//}"; }
value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
system_path() { value "$environment" Path; }
path_type() { wine reg query "$environment" /v Path 2>/dev/null | tr -d '\r' | sed -n 's/^ *Path *\(REG_[A-Z_]*\).*/\1/p'; }
set_path() { wine reg add "$environment" /v Path /t "$1" /d "$2" /f >/dev/null; }
# Wine quotes an argument that holds a space, and NSIS takes /D= and _?= only
# unquoted: a folder goes as words, which Wine joins with spaces again.
install() { # [FOLDER]: prints the installer's exit status
  local words=() status=0
  [ $# -eq 0 ] || read -ra words <<<"/D=$1"
  wine "$setup" /S "${words[@]}" >/dev/null 2>&1 || status=$?
  echo "$status"
}
# As the README tells an administrator to: the uninstaller run where it is
# (_?=), waited for, then its own file and the folder removed; all the rest is
# gone by then.
uninstall() { # FOLDER
  local words=() status=0 unix
  unix=$(unix_dir "$1")
  read -ra words <<<"_?=$1"
  wine "$1\\uninstall.exe" /S "${words[@]}" || status=$?
  [ "$status" = 0 ] || fail "the uninstaller in $1 exited with $status"
  [ "$(ls -A "$unix")" = uninstall.exe ] || fail "the uninstaller left in $1: $(ls -A "$unix" | tr '\n' ' ')"
  rm "$unix/uninstall.exe"
  rmdir "$unix"
  [ ! -e "$menu" ] || fail "the Start-menu entry is still there"
  if wine reg query "$key" >/dev/null 2>&1; then fail "still among the installed programs"; fi
}
# One installation, in FOLDER: its files, one entry that names it, and no other
# folder of the programs.
installed_in() { # FOLDER
  local unix file dir
  unix=$(unix_dir "$1")
  for file in velmora7-import.exe velmora7-import-cli.exe velmora7-path.exe report.schema.json uninstall.exe; do
    [ -f "$unix/$file" ] || fail "$file was not installed in $1"
  done
  [ "$(value "$key" InstallLocation)" = "$1" ] || fail "the entry's folder is '$(value "$key" InstallLocation)', not $1"
  [ "$(value "$key" UninstallString)" = "\"$1\\uninstall.exe\"" ] || fail "the entry's uninstaller is elsewhere"
  [ "$(wine reg query "$uninstall_key" /s 2>/dev/null | grep -c 'DisplayName.*Velmora 7 Import Utility')" = 1 ] \
    || fail "not one entry among the installed programs"
  for dir in "$default_dir" "$other_dir"; do
    [ "$dir" = "$1" ] || [ ! -e "$(unix_dir "$dir")" ] || fail "an installation is left in $dir"
  done
}
product_version() { "$strings" -el "$1" | sed -n '/^ProductVersion$/{n;p;q}'; }

# Any installation there, such as one a failed check left behind, is
# uninstalled (its PATH entry with it) and its folders removed: before the
# checks, and after them whatever happened, when the PATH is also set back.
remove_any() {
  local dir words=()
  dir=$(value "$key" InstallLocation || true)
  if [ -n "$dir" ]; then
    read -ra words <<<"_?=$dir"
    wine "$dir\\uninstall.exe" /S "${words[@]}" >/dev/null 2>&1 || true
  fi
  rm -rf "$(unix_dir "$default_dir")" "$(unix_dir 'C:\Tools')"
}
remove_any
path_before=$(system_path)
type_before=$(path_type)
[ -n "$path_before" ] || fail "the prefix has no system PATH"
trap 'remove_any; set_path "$type_before" "$path_before"' EXIT

[ "$(install)" = 0 ] || fail "the installer failed"
installed_in "$default_dir"
folder=$(unix_dir "$default_dir")
[ -f "$menu/Velmora 7 Import Utility.lnk" ] || fail "no Start-menu entry"
wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "not among the installed programs"
[ "$(value "$key" Publisher)" = Dravenholt ] || fail "the entry names no publisher"
[ "$(value "$key" DisplayVersion)" = 7.01 ] || fail "the entry's version is '$(value "$key" DisplayVersion)'"
# The size of the files, in KiB rounded up, as a DWORD.
bytes=$(cat "$folder"/* | wc -c)
[ "$(value "$key" EstimatedSize)" = "$(printf '0x%x' $(((bytes + 1023) / 1024)))" ] \
  || fail "the entry's size is '$(value "$key" EstimatedSize)' for $bytes bytes"
[ "$(system_path)" = "$path_before;$default_dir" ] || fail "the PATH is '$(system_path)', was '$path_before'"
[ "$(path_type)" = "$type_before" ] || fail "the PATH's type is $(path_type), was $type_before"
# The command line, found on the PATH by a new command prompt.
version=$(wine cmd /c velmora7-import-cli --version | tr -d '\r')
[ "$version" = "velmora7-import-cli 7.01" ] || fail "velmora7-import-cli on the PATH says '$version'"
# The installed command line runs.
version=$(wine "$default_dir\\velmora7-import-cli.exe" --version | tr -d '\r')
[ "$version" = "velmora7-import-cli 7.01" ] || fail "the installed command line says '$version'"
# Each program and the installer carry the version; the programs shipped carry
# no debugging information, only the name of the file that holds it.
for file in "$folder"/*.exe "$setup"; do
  [ "$(product_version "$file")" = 7.01 ] || fail "$(basename "$file") has no version resource of 7.01"
done
for file in velmora7-import velmora7-import-cli velmora7-path; do
  sections=$("$objdump" -h "$folder/$file.exe")
  if grep -q ' \.debug_' <<<"$sections"; then fail "$file.exe is installed with debugging information"; fi
  grep -q ' \.gnu_debuglink ' <<<"$sections" || fail "$file.exe does not name its $file.debug"
done

# Into another folder: the installation in the first is removed first.
[ "$(install "$other_dir")" = 0 ] || fail "the installer into $other_dir failed"
installed_in "$other_dir"
[ "$(system_path)" = "$path_before;$other_dir" ] || fail "the PATH is '$(system_path)' after the second installation"
# Again with no folder named: an upgrade of the installation where it is.
[ "$(install)" = 0 ] || fail "the upgrade failed"
installed_in "$other_dir"
[ "$(system_path)" = "$path_before;$other_dir" ] || fail "the PATH is '$(system_path)' after the upgrade"

uninstall "$other_dir"
[ "$(system_path)" = "$path_before" ] || fail "the PATH is '$(system_path)' after uninstalling, was '$path_before'"

# A PATH of 1,200 characters and more, of type REG_SZ, with an empty element, a
# ';' at its end and elements that begin or end as the folder does: the folder
# is added after it, and taken off again to the byte.
long=$path_before
for i in $(seq 50); do long+=";C:\\Tools\\Long Folder $i"; done
long+=";;$default_dir\\bin;X$default_dir;"
[ ${#long} -gt 1200 ] || fail "the long PATH is ${#long} characters"
set_path REG_SZ "$long"
[ "$(install)" = 0 ] || fail "the installer failed with a PATH of ${#long} characters"
[ "$(system_path)" = "$long;$default_dir" ] || fail "the long PATH is '$(system_path)'"
[ "$(path_type)" = REG_SZ ] || fail "the long PATH's type is $(path_type)"
uninstall "$default_dir"
[ "$(system_path)" = "$long" ] || fail "the long PATH is '$(system_path)' after uninstalling"
[ "$(path_type)" = REG_SZ ] || fail "the long PATH's type is $(path_type) after uninstalling"

# The folder on the PATH already, spelt otherwise: it is not added a second time,
# and, not put there by the installer, stays once uninstalled.
upper=${default_dir^^}
set_path REG_EXPAND_SZ "$path_before;$upper"
[ "$(install)" = 0 ] || fail "the installer failed with the folder on the PATH"
[ "$(system_path)" = "$path_before;$upper" ] || fail "the PATH is '$(system_path)' with the folder on it already"
uninstall "$default_dir"
[ "$(system_path)" = "$path_before;$upper" ] || fail "the PATH is '$(system_path)' after uninstalling"

# A PATH that is no text cannot be changed: the programs are installed, and the
# installer says so by its exit status, 3.
set_path REG_DWORD 7
[ "$(install)" = 3 ] || fail "the installer did not exit with 3 when the PATH could not be changed"
installed_in "$default_dir"
if wine reg query "$key" /v AddedToPath >/dev/null 2>&1; then fail "the entry says the folder is on the PATH"; fi
[ "$(path_type)" = REG_DWORD ] || fail "the PATH that could not be changed was changed"
uninstall "$default_dir"
echo "test-installer: installed, ran, installed again, upgraded and uninstalled"
