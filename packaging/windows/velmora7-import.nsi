; The Windows installer (64-bit, as the programs are): both programs in one folder under Program Files, a
; Start-menu entry for the window, the command line's folder on the system's PATH (a choice, on by
; default, also when installed silently), and an uninstaller that removes all of it.
;
; There is one installation at a time: an installation already there (found by its entry among the
; installed programs) is removed before this one is installed, whether this one goes into its folder (the
; default, an upgrade in place) or into another (/D=). The PATH is changed by velmora7-path.exe, a
; program built with the programs, since the strings of Debian's makensis hold 1,024 characters at most
; and a system's PATH is often longer.
;
; Exit statuses (silent or not):
;   0  installed; the folder is on the PATH unless that choice was cleared
;   1  cancelled by the operator (NSIS's own; only with the window)
;   2  not installed: an earlier installation could not be removed, or a file could not be written
;      (NSIS's own status of an aborted installation; the details say which)
;   3  installed, but the folder could not be added to the system's PATH (the details say why)
; The uninstaller exits with 0, or 3 when it removed everything but could not take the folder off the PATH.
;
; Built by packaging/windows/CMakeLists.txt (scripts/build-windows.sh) with makensis:
;   makensis -DBUILD=<build folder> -DOUTFILE=<installer> -DVERSION=<version> -DVERSION_NUMBERS=<a.b.c.d>
;            velmora7-import.nsi
Unicode true
Target amd64-unicode
!ifndef BUILD
  !error "BUILD must name the Windows build folder"
!endif
!ifndef SOURCE
  !define SOURCE "..\.."
!endif
!ifndef VERSION
  !error "VERSION must give the programs' version"
!endif
!ifndef VERSION_NUMBERS
  !error "VERSION_NUMBERS must give the version's four numbers, as the programs' version resources do"
!endif
!ifndef OUTFILE
  !define OUTFILE "velmora7-import-setup.exe"
!endif

!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Velmora 7 Import Utility"
!define PUBLISHER "Dravenholt"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora7Import"
!define EXIT_NOT_ON_PATH 3

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "..\..\app\win32\velmora7-import.ico"
UninstallIcon "..\..\app\win32\velmora7-import.ico"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; Installed again, it goes where the installation found is (its uninstaller's folder), unless /D= or the
; directory page names another folder.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "UninstallString"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "OriginalFilename" "velmora7-import-setup.exe"

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Runs velmora7-path.exe (PROGRAM), VERB add or remove, on FOLDER; leaves its exit status in $0 ("error"
; when it could not be started), its lines in the details. A folder that ends with a backslash (a drive's
; root) gets a second one, so that the quote after it still ends the argument.
!macro PathProgram PROGRAM VERB FOLDER
  StrCpy $0 "${FOLDER}"
  StrCpy $1 $0 1 -1
  ${If} $1 == "\"
    StrCpy $0 "$0\"
  ${EndIf}
  nsExec::ExecToLog '"${PROGRAM}" ${VERB} "$0"'
  Pop $0
!macroend

; Adds the size of FILE, in bytes, to $0.
!macro AddFileSize FILE
  ClearErrors
  FileOpen $1 "${FILE}" r
  ${IfNot} ${Errors}
    FileSeek $1 0 END $2
    FileClose $1
    IntOp $0 $0 + $2
  ${EndIf}
!macroend

; The installation already there, if any, is removed, in whichever folder it is, by its own uninstaller,
; which knows its files. The folder it put on the PATH is taken off first, by this installer's
; velmora7-path.exe (an earlier uninstaller may not change a long PATH), and its entry then no longer says
; it was put there, so that its uninstaller leaves the PATH alone. Aborts the installation (status 2) when
; either fails: nothing of the new installation is in place then.
Function RemoveEarlier
  ; Its folder: the entry's InstallLocation, or, in an entry that has none, its uninstaller's.
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 == ""
    ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "UninstallString"
    ${If} $R1 == ""
      Return
    ${EndIf}
    StrCpy $R2 $R1 1
    ${If} $R2 == '"'
      StrCpy $R1 $R1 "" 1
      StrCpy $R1 $R1 -1
    ${EndIf}
    ${GetParent} $R1 $R0
  ${EndIf}
  DetailPrint "Removing the installation in $R0 first"

  ReadRegDWORD $R1 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $R1 == 1
    !insertmacro PathProgram "$PLUGINSDIR\velmora7-path.exe" remove "$R0"
    ${If} $0 != 0
    ${AndIf} $0 != 1
      MessageBox MB_ICONSTOP|MB_OK "$R0 could not be taken off the system's PATH (see the details), so the installation there was left as it is and nothing was installed." /SD IDOK
      Abort "The installation in $R0 could not be removed."
    ${EndIf}
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${EndIf}

  ${If} ${FileExists} "$R0\uninstall.exe"
    ; With _?= the uninstaller runs where it is, and returns once it is done; it leaves itself behind.
    ClearErrors
    ExecWait '"$R0\uninstall.exe" /S _?=$R0' $R1
    ${If} ${Errors}
    ${OrIf} $R1 != 0
      MessageBox MB_ICONSTOP|MB_OK "The uninstaller of the installation in $R0 failed (status $R1), so nothing was installed." /SD IDOK
      Abort "The installation in $R0 could not be removed."
    ${EndIf}
    Delete "$R0\uninstall.exe"
    RMDir "$R0"
  ${EndIf}
  ; An entry whose uninstaller is gone, or that its uninstaller left behind.
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
FunctionEnd

Section "-Install"
  SetShellVarContext all
  ; velmora7-path.exe runs from the installer's own temporary folder, never from the folder installed
  ; into, which the operator may have chosen anywhere.
  InitPluginsDir
  File "/oname=$PLUGINSDIR\velmora7-path.exe" "${BUILD}\velmora7-path.exe"
  Call RemoveEarlier

  ; A file that cannot be written, even one the operator chose to ignore, ends the installation (status 2).
  ClearErrors
  SetOutPath "$INSTDIR"
  File "${BUILD}\velmora7-import.exe"
  File "${BUILD}\velmora7-import-cli.exe"
  File "${BUILD}\velmora7-path.exe"
  File "${SOURCE}\run\report.schema.json"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    Abort "The programs could not be written in $INSTDIR."
  ${EndIf}
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\velmora7-import.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmora7-import.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; The size of the files installed, in KiB, rounded up.
  StrCpy $0 0
  !insertmacro AddFileSize "$INSTDIR\velmora7-import.exe"
  !insertmacro AddFileSize "$INSTDIR\velmora7-import-cli.exe"
  !insertmacro AddFileSize "$INSTDIR\velmora7-path.exe"
  !insertmacro AddFileSize "$INSTDIR\report.schema.json"
  !insertmacro AddFileSize "$INSTDIR\uninstall.exe"
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The entry records that the folder was put on the PATH here: only then does the uninstaller take it off.
; A folder that is on the PATH already stays as it is, and is not recorded.
Section "Add the command line to the PATH" SectionPath
  !insertmacro PathProgram "$PLUGINSDIR\velmora7-path.exe" add "$INSTDIR"
  ${If} $0 == 0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
  ${ElseIf} $0 != 1
    MessageBox MB_ICONEXCLAMATION|MB_OK "$INSTDIR could not be added to the system's PATH (see the details). The programs are installed: add the folder to the PATH yourself, or run the command line by its full path." /SD IDOK
    SetErrorLevel ${EXIT_NOT_ON_PATH}
  ${EndIf}
SectionEnd


Section "Uninstall"
  ; The folder comes off the PATH only when the installer put it there.
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    !insertmacro PathProgram "$INSTDIR\velmora7-path.exe" remove "$INSTDIR"
    ${If} $0 != 0
    ${AndIf} $0 != 1
      MessageBox MB_ICONEXCLAMATION|MB_OK "$INSTDIR could not be taken off the system's PATH (see the details): remove it from the PATH yourself." /SD IDOK
      SetErrorLevel ${EXIT_NOT_ON_PATH}
    ${EndIf}
  ${EndIf}
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$INSTDIR\velmora7-import.exe"
  Delete "$INSTDIR\velmora7-import-cli.exe"
  Delete "$INSTDIR\velmora7-path.exe"
  Delete "$INSTDIR\report.schema.json"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
