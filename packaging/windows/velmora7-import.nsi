; The Windows installer (64-bit, as the programs are): both programs in one folder under Program Files, a
; Start-menu entry for the window, the command line's folder on the system's PATH (a choice, on by
; default, also when installed silently), and an uninstaller that removes all of it.
; Built by scripts/build-windows.sh with makensis:
;   makensis -DBUILD=<build folder> -DOUTFILE=<installer> -DVERSION=<version> velmora7-import.nsi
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
!ifndef OUTFILE
  !define OUTFILE "velmora7-import-setup.exe"
!endif

!include LogicLib.nsh
!include StrFunc.nsh
!include WinMessages.nsh
${StrStr}
${UnStrRep}

!define PRODUCT "Velmora 7 Import Utility"
!define PUBLISHER "Dravenholt"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora7Import"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "..\..\app\win32\velmora7-import.ico"
UninstallIcon "..\..\app\win32\velmora7-import.ico"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "-Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${BUILD}\velmora7-import.exe"
  File "${BUILD}\velmora7-import-cli.exe"
  File "${SOURCE}\run\report.schema.json"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\velmora7-import.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmora7-import.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The system's PATH is read and written whole, and a string here holds at most NSIS_MAX_STRLEN characters:
; a PATH that may not have fit is left as it is, and the installer says so, rather than cut short.
Section "Add the command line to the PATH" SectionPath
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $1 $0
  StrLen $2 "$INSTDIR"
  IntOp $1 $1 + $2
  ${If} ${Errors}
  ${OrIf} $0 == ""
  ${OrIf} $1 >= ${NSIS_MAX_STRLEN}
    DetailPrint "The system's PATH is too long to be changed safely here: add $INSTDIR to it yourself."
    Return
  ${EndIf}
  ${StrStr} $3 ";$0;" ";$INSTDIR;"
  ${If} $3 == ""
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0;$INSTDIR"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
SectionEnd


Section "Uninstall"
  ; The folder comes off the PATH only when the installer put it there.
  ClearErrors
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    ClearErrors
    ReadRegStr $1 HKLM "${ENVIRONMENT_KEY}" "Path"
    StrLen $2 $1
    ${IfNot} ${Errors}
    ${AndIf} $1 != ""
    ${AndIf} $2 < ${NSIS_MAX_STRLEN}
      ${UnStrRep} $3 ";$1;" ";$INSTDIR;" ";"
      ; Without the two semicolons added around it.
      StrCpy $3 $3 "" 1
      StrCpy $3 $3 -1
      ${If} $3 != $1
        WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$3"
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
      ${EndIf}
    ${Else}
      DetailPrint "The system's PATH is too long to be changed safely here: remove $INSTDIR from it yourself."
    ${EndIf}
  ${EndIf}
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$INSTDIR\velmora7-import.exe"
  Delete "$INSTDIR\velmora7-import-cli.exe"
  Delete "$INSTDIR\report.schema.json"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
