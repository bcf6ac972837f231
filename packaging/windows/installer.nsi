; The station's Windows installer, made by the build's vantrel-windows-setup
; target (cmake/WindowsPackage.cmake):
;   makensis -DVERSION=X.Y.Z -DSTAGE=DIR -DICON=FILE -DOUTFILE=FILE installer.nsi
; STAGE holds what the zip holds: the three programs and README.txt.
;
; A per-machine installation into Program Files\Vantrel, for every user: a
; Start-menu entry that starts the window in the user's own station folder,
; %USERPROFILE%\Documents\Vantrel, where Config.ini, log.txt and ttff.csv
; live (an ordinary user may not write in Program Files), and an entry in
; the list of installed programs. The uninstaller never touches the station
; folder: its results are the user's. /S and /D=DIR work as in every NSIS
; installer.
Unicode true
; A 64-bit installer for 64-bit programs: Program Files and the registry
; are the 64-bit ones without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"
!define ACTIVE_SETUP_KEY "Software\Microsoft\Active Setup\Installed Components\Vantrel"
; Expanded by Windows when the shortcut starts, so each user gets their own.
!define STATION_FOLDER "%USERPROFILE%\Documents\Vantrel"

Name "Vantrel ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\Vantrel"
; Installing over an earlier version replaces it where it is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
; 3.0.0 as Active Setup's 3,0,0
!searchreplace VERSION_COMMAS "${VERSION}" "." ","
VIAddVersionKey /LANG=0 "ProductName" "Vantrel"
VIAddVersionKey /LANG=0 "CompanyName" "Vantrel"
VIAddVersionKey /LANG=0 "FileDescription" "Vantrel ${VERSION} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "The Vantrel developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The Start menu and the list of installed programs of all users.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Vantrel"
  SetOutPath "$INSTDIR"
  ; Over an earlier version the same names are written again.
  File "${STAGE}/vantrel.exe"
  File "${STAGE}/vantrel-cli.exe"
  File "${STAGE}/vantrel-sim.exe"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The station folder of the installing user now, and of every other user
  ; at their next sign-in (Windows' Active Setup runs StubPath once for each
  ; user and Version): Windows refuses to start a shortcut whose working
  ; directory is missing.
  CreateDirectory "$PROFILE\Documents\Vantrel"
  WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "" "Vantrel station folder"
  WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "Version" "${VERSION_COMMAS}"
  WriteRegExpandStr HKLM "${ACTIVE_SETUP_KEY}" "StubPath" \
    '"%SystemRoot%\System32\cmd.exe" /c if not exist "${STATION_FOLDER}" md "${STATION_FOLDER}"'
  ; A shortcut's working directory is $OUTDIR as it stands: the folder's
  ; name with %USERPROFILE% left for Windows to expand.
  StrCpy $OUTDIR "${STATION_FOLDER}"
  CreateShortCut "$SMPROGRAMS\Vantrel.lnk" "$INSTDIR\vantrel.exe" '--workdir "${STATION_FOLDER}"' \
    "$INSTDIR\vantrel.exe" 0 SW_SHOWNORMAL "" "Vantrel test station"
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vantrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vantrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vantrel.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as the list of programs shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; By name: what the installer put there and nothing else, so that a file
; the user left beside the programs stays.
Section "Uninstall"
  Delete "$INSTDIR\vantrel.exe"
  Delete "$INSTDIR\vantrel-cli.exe"
  Delete "$INSTDIR\vantrel-sim.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Vantrel.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${ACTIVE_SETUP_KEY}"
SectionEnd
