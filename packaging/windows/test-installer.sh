#!/usr/bin/env bash
# Installs the Windows programs with their installer under Wine, silently as an
# administrator would (/S), checks what it put in place (the command line's
# folder on the system's PATH among it), uninstalls them and checks that all of
# it is gone and the PATH is as it was.
#   test-installer.sh SETUP.EXE   (WINEPREFIX names the prefix)
set -euo pipefail
setup=$1
: "${WINEPREFIX:?the Wine prefix}"
folder="$WINEPREFIX/drive_c/Program Files/Velmora 7 Import Utility"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmora 7 Import Utility"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora7Import'
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
fail() { echo "test-installer: $*" >&2; exit 1; }
system_path() { wine reg query "$environment" /v Path 2>/dev/null | tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]* *//p'; }

path_before=$(system_path)
[ -n "$path_before" ] || fail "the prefix has no system PATH"
wine "$setup" /S
for file in velmora7-import.exe velmora7-import-cli.exe report.schema.json uninstall.exe; do
  [ -f "$folder/$file" ] || fail "$file was not installed"
done
[ -f "$menu/Velmora 7 Import Utility.lnk" ] || fail "no Start-menu entry"
wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "not among the installed programs"
wine reg query "$key" /v Publisher 2>/dev/null | grep -q 'Dravenholt' || fail "the entry names no publisher"
[ "$(system_path)" = "$path_before;C:\Program Files\Velmora 7 Import Utility" ] \
  || fail "the PATH is '$(system_path)', was '$path_before'"
# The command line, found on the PATH by a new command prompt.
version=$(wine cmd /c velmora7-import-cli --version | tr -d '\r')
[ "$version" = "velmora7-import-cli 7.01" ] || fail "velmora7-import-cli on the PATH says '$version'"
# The installed command line runs.
version=$(wine "C:\\Program Files\\Velmora 7 Import Utility\\velmora7-import-cli.exe" --version | tr -d '\r')
[ "$version" = "velmora7-import-cli 7.01" ] || fail "the installed command line says '$version'"

wine "C:\\Program Files\\Velmora 7 Import Utility\\uninstall.exe" /S '_?=C:\Program Files\Velmora 7 Import Utility'
# The last deletions may land a moment after the uninstaller returns.
for _ in $(seq 50); do [ -e "$folder" ] || break; sleep 0.2; done
[ ! -e "$folder" ] || fail "the program folder is still there: $(ls "$folder")"
[ ! -e "$menu" ] || fail "the Start-menu entry is still there"
if wine reg query "$key" >/dev/null 2>&1; then fail "still among the installed programs"; fi
[ "$(system_path)" = "$path_before" ] || fail "the PATH is '$(system_path)' after uninstalling, was '$path_before'"
echo "test-installer: installed, ran and uninstalled"
