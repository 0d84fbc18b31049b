; The Windows installer: veltrin.exe for the current user alone, without
; administrator rights, in %LOCALAPPDATA%\Programs\Veltrin, with a
; Start-menu shortcut and an uninstaller listed in Apps & Features.
; Uninstalling leaves the user's settings (%APPDATA%\Veltrin) and pictures.
; Built by tools/windows.sh:
;   makensis -DVERSION=X.Y.Z -DDIST=FOLDER -DICON=FILE.ico -DOUTFILE=SETUP.exe veltrin.nsi
; A 64-bit installer for the 64-bit program: it runs wherever the program does.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrin"

Name "Veltrin"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Veltrin"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Veltrin ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Veltrin"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Veltrin installer"
VIAddVersionKey "CompanyName" "Veltrin developers"
VIAddVersionKey "LegalCopyright" "Copyright 2026 Veltrin developers (MIT licence)"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\veltrin.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Veltrin"
  SetOutPath "$INSTDIR"
  File "${DIST}/veltrin.exe"
  File "${DIST}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Veltrin.lnk" "$INSTDIR\veltrin.exe" "" "$INSTDIR\veltrin.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Veltrin"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\veltrin.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Veltrin developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there: the settings and pictures are the user's.
Section "Uninstall"
  Delete "$INSTDIR\veltrin.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Veltrin.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
