; Installer of an exported game. The export fills in the values between
; at-signs; OUT_FILE, the installer's path, comes from makensis's command
; line. It installs for the current user only, without elevation, into
; the user's own programs folder.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user

; makensis expands a define's value again where it is used, so no value
; between at-signs goes into one: they stand in the lines themselves.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall"

Name "@APP_NAME@"
Caption "@APP_NAME@ @VERSION@ Setup"
OutFile "${OUT_FILE}"
!if "@ICON_PATH@" != ""
  Icon "@ICON_PATH@"
  UninstallIcon "@ICON_PATH@"
!endif
; No folder page: the uninstaller removes this folder whole, so it is
; always the game's own.
InstallDir "$LOCALAPPDATA\Programs\@CLEAN_NAME@"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "@VERSION_QUAD@"
VIFileVersion "@VERSION_QUAD@"
; The version resource is written as it stands: its values have their own
; placeholders, whose dollar signs are not doubled.
VIAddVersionKey "ProductName" "@APP_NAME_VERSIONINFO@"
VIAddVersionKey "ProductVersion" "@VERSION_VERSIONINFO@"
VIAddVersionKey "FileVersion" "@VERSION_QUAD@"
VIAddVersionKey "FileDescription" "@APP_NAME_VERSIONINFO@ Setup"

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "@GAME_DIR@/*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\@CLEAN_NAME@.lnk" "$INSTDIR\@EXE_NAME@"
  !if "@DESKTOP_SHORTCUT@" == "1"
    CreateShortcut "$DESKTOP\@CLEAN_NAME@.lnk" "$INSTDIR\@EXE_NAME@"
  !endif
  WriteRegStr HKCU "${UNINSTALL_KEY}\@CLEAN_NAME@" "DisplayName" "@APP_NAME@"
  WriteRegStr HKCU "${UNINSTALL_KEY}\@CLEAN_NAME@" "DisplayVersion" "@VERSION@"
  WriteRegStr HKCU "${UNINSTALL_KEY}\@CLEAN_NAME@" "DisplayIcon" "$INSTDIR\@EXE_NAME@"
  WriteRegStr HKCU "${UNINSTALL_KEY}\@CLEAN_NAME@" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}\@CLEAN_NAME@" "UninstallString" "$\"$INSTDIR\Uninstall.exe$\""
  WriteRegDWORD HKCU "${UNINSTALL_KEY}\@CLEAN_NAME@" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}\@CLEAN_NAME@" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\@CLEAN_NAME@.lnk"
  Delete "$DESKTOP\@CLEAN_NAME@.lnk"
  RMDir /r "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}\@CLEAN_NAME@"
SectionEnd
