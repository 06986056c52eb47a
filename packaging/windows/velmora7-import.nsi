; The Windows installer (64-bit, as the programs are): both programs in one folder under Program Files, a
; Start-menu entry for the window, and an uninstaller that removes all of it.
; Built by scripts/build-windows.sh with makensis:
;   makensis -DBUILD=<build folder> -DOUTFILE=<installer> -DVERSION=<version> velmora7-import.nsi
Unicode true
Target amd64-unicode
!ifndef BUILD
  !error "BUILD must name the Windows build folder"
!endif
!ifndef VERSION
  !error "VERSION must give the programs' version"
!endif
!ifndef OUTFILE
  !define OUTFILE "velmora7-import-setup.exe"
!endif

!define PRODUCT "Velmora 7 Import Utility"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora7Import"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "..\..\app\win32\velmora7-import.ico"
UninstallIcon "..\..\app\win32\velmora7-import.ico"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${BUILD}\velmora7-import.exe"
  File "${BUILD}\velmora7-import-cli.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\velmora7-import.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmora7-import.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$INSTDIR\velmora7-import.exe"
  Delete "$INSTDIR\velmora7-import-cli.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
