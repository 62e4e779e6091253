; The per-user installer of the Kiv suite, and its uninstaller. Built by tools/make-installer, which passes:
;   VERSION   the suite's version (the uninstall entry and the installer's name)
;   STAGE     the folder of the files to install (the product component of the build, see kiv_install_product)
;   FILES     a generated list of the files under STAGE, one `!insertmacro KivFile NAME` line each
;   OUTFILE   the installer to write
;   TARGET    x86-unicode (the product) or amd64-unicode (the x86_64 build, for the tests under 64-bit Wine)
;
; Command line, besides NSIS's own /S (silent) and /D=FOLDER:
;   installer:   /NOSTART   silent mode: do not start the suite at the end
;   uninstaller: /PURGE     also remove the settings (HKCU\Software\ORVAPC\Glidekit)
; Exit codes: 0 done (also: nothing to uninstall); 1 cancelled by the user; 2 stopped by an error NSIS
; reports itself; 3 a program of the suite did not end; 4 a file could not be written. The uninstaller keeps
; a folder that still holds files (the log says so).
; Each run appends its outcome to %TEMP%\Kiv-setup.log.

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kiv"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SETTINGS_KEY "Software\ORVAPC\Glidekit"
!define SYNCHRONIZE 0x00100000
!define WAIT_OBJECT_0 0

!define COPYRIGHT "Copyright (c) 2026 the Kiv authors"

Unicode true
Target ${TARGET}
!ifdef SIGN_COMMAND
    !finalize '${SIGN_COMMAND}'
    !uninstfinalize '${SIGN_COMMAND}'
!endif
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma
Name "Kiv"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kiv"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Kiv ${VERSION}"
VIProductVersion "${VERSION_DOTTED}"
VIAddVersionKey /LANG=0 "ProductName" "Kiv"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Kiv setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=0 "OriginalFilename" "${OUTFILE_NAME}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_PAGE_HEADER_SUBTEXT "$(KivDirectorySubtitle)"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(KivFinishText)"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(StartSuite)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartSuite
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_HEADER_SUBTEXT "$(KivConfirmSubtitle)"
!insertmacro MUI_UNPAGE_CONFIRM
; The size the removal frees, and a description of the settings' box.
!define MUI_PAGE_CUSTOMFUNCTION_PRE un.ShowComponents
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The pages speak the system's language when it is Japanese, English otherwise.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"
!include "${__FILEDIR__}\japanese-wording.nsh"

LangString StartSuite ${LANG_ENGLISH} "Start Kiv"
LangString StartSuite ${LANG_JAPANESE} "Kiv を起動する"
LangString UninstallShortcut ${LANG_ENGLISH} "Uninstall Kiv"
LangString UninstallShortcut ${LANG_JAPANESE} "Kiv のアンインストール"
LangString GuideShortcut ${LANG_ENGLISH} "Kiv user guide"
LangString GuideShortcut ${LANG_JAPANESE} "Kiv ユーザーガイド"
; A file name cannot hold a colon: the dash stands where the program's own title has one.
LangString ExcludeShortcut ${LANG_ENGLISH} "Kiv - programs without high-speed scrolling"
LangString ExcludeShortcut ${LANG_JAPANESE} "Kiv - 高速スクロールを使わないプログラム"
; The guide is an HTML page: the shortcut opens it in the user's browser, with its pictures beside it.
LangString GuideFile ${LANG_ENGLISH} "user-guide.html"
LangString GuideFile ${LANG_JAPANESE} "user-guide.ja.html"
LangString DidNotEnd ${LANG_ENGLISH} "$R9 did not end within 5 seconds. Nothing was changed. Close $R9 (or sign out and in again) and run this again."
LangString DidNotEnd ${LANG_JAPANESE} "$R9 が 5 秒以内に終了しませんでした。何も変更していません。$R9 を終了させて (またはサインインし直して) から、もう一度実行してください。"
LangString NotWritten ${LANG_ENGLISH} "$R9 could not be written. The files written so far stay; run the setup again."
LangString NotWritten ${LANG_JAPANESE} "$R9 を書き込めませんでした。ここまでに書き込んだファイルは残っています。もう一度セットアップを実行してください。"
LangString NotInstalled ${LANG_ENGLISH} "Kiv is not installed in $INSTDIR, and no trace of it was found: there is nothing to remove."
LangString NotInstalled ${LANG_JAPANESE} "$INSTDIR に Kiv はインストールされておらず、その痕跡も見つかりません。削除するものはありません。"
LangString FolderGone ${LANG_ENGLISH} "The folder $INSTDIR had already been removed. Kiv's shortcuts, start-up entry and uninstall entry have now been removed too."
LangString FolderGone ${LANG_JAPANESE} "フォルダー $INSTDIR はすでに削除されていました。Kiv のショートカット、スタートアップの登録、アンインストール情報も削除しました。"
LangString RemoveSettings ${LANG_ENGLISH} "Also remove my settings"
LangString RemoveSettings ${LANG_JAPANESE} "設定も削除する"
LangString RemoveSettingsText ${LANG_ENGLISH} "Also removes the settings of high-speed scrolling and the list of programs without it (HKCU\${SETTINGS_KEY}). Without the tick they stay for a later install."
LangString RemoveSettingsText ${LANG_JAPANESE} "高速スクロールの設定と、高速スクロールを使わないプログラムの一覧 (HKCU\${SETTINGS_KEY}) も削除します。チェックしなければ、あとで再インストールしたときのために残ります。"
; The details list in the installer's language (the log stays English, for whoever reads it).
LangString ProgramEnded ${LANG_ENGLISH} "$R9 ended"
LangString ProgramEnded ${LANG_JAPANESE} "$R9 を終了しました"
LangString InstalledIn ${LANG_ENGLISH} "Kiv ${VERSION}: installed in $INSTDIR"
LangString InstalledIn ${LANG_JAPANESE} "Kiv ${VERSION}: $INSTDIR にインストールしました"
LangString RemovedFrom ${LANG_ENGLISH} "Kiv ${VERSION}: removed from $INSTDIR"
LangString RemovedFrom ${LANG_JAPANESE} "Kiv ${VERSION}: $INSTDIR から削除しました"
LangString FolderKept ${LANG_ENGLISH} "Kiv ${VERSION}: $INSTDIR holds files Kiv did not install; the folder was kept"
LangString FolderKept ${LANG_JAPANESE} "Kiv ${VERSION}: $INSTDIR には Kiv がインストールしていないファイルがあるため、フォルダーを残しました"
LangString EntriesRemoved ${LANG_ENGLISH} "Kiv ${VERSION}: $INSTDIR was already gone; the entries were removed"
LangString EntriesRemoved ${LANG_JAPANESE} "Kiv ${VERSION}: $INSTDIR はすでにありませんでした。登録を削除しました"
LangString SettingsRemoved ${LANG_ENGLISH} "Kiv ${VERSION}: settings removed"
LangString SettingsRemoved ${LANG_JAPANESE} "Kiv ${VERSION}: 設定を削除しました"

Var Log

; A line in %TEMP%\Kiv-setup.log (UTF-16 with its byte order mark) and in the details.
!macro KivLog TEXT
    !insertmacro KivLogTold "${TEXT}" "${TEXT}"
!macroend

; The same with the details' line in the installer's language: TOLD, a LangString.
!macro KivLogTold TEXT TOLD
    DetailPrint "${TOLD}"
    FileOpen $Log "$TEMP\Kiv-setup.log" a
    ${If} $Log != ""
        FileSeek $Log 0 END $0
        ${If} $0 = 0
            FileWriteWord $Log 0xFEFF
        ${EndIf}
        FileWriteUTF16LE $Log "${TEXT}$\r$\n"
        FileClose $Log
    ${EndIf}
!macroend

; Ends one program of the suite as its own quit switch does: the quit message posted to its window, found
; by class and title, then up to 5 s for its process to end. One that does not end stops the run with exit
; code 3 before anything is changed, and the installed suite is started again.
!macro KivEndProgram UN CLASS TITLE PROGRAM
    StrCpy $R7 "${CLASS}"
    StrCpy $R8 "${TITLE}"
    StrCpy $R9 "${PROGRAM}"
    Call ${UN}EndProgram
!macroend

!macro KivEndProgramFunction UN
; $R7 class, $R8 title, $R9 the program's name.
Function ${UN}EndProgram
    FindWindow $2 "$R7" "$R8"
    ${If} $2 <> 0
        System::Call "user32::GetWindowThreadProcessId(p r2, *i .r3) i"
        System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r3) p .r4"
        System::Call "user32::PostMessageW(p r2, i ${WM_QUIT}, p 0, p 0) i"
        ${If} $4 != 0
            System::Call "kernel32::WaitForSingleObject(p r4, i 5000) i .r3"
            System::Call "kernel32::CloseHandle(p r4) i"
        ${Else}
            ; No handle on the process: its window going away is the sign instead.
            StrCpy $3 1
            ${ForEach} $4 1 50 + 1
                Sleep 100
                FindWindow $2 "$R7" "$R8"
                ${If} $2 = 0
                    StrCpy $3 ${WAIT_OBJECT_0}
                    ${Break}
                ${EndIf}
            ${Next}
        ${EndIf}
        ${If} $3 <> ${WAIT_OBJECT_0}
            !insertmacro KivLog "Kiv ${VERSION}: $R9 did not end within 5 s; nothing was changed"
            ; The programs ended so far come back, as at logon; each one's own rule keeps it single.
            ${If} ${FileExists} "$INSTDIR\KivStart.exe"
                SetOutPath "$INSTDIR"
                Exec '"$INSTDIR\KivStart.exe"'
            ${EndIf}
            MessageBox MB_OK|MB_ICONSTOP "$(DidNotEnd)" /SD IDOK
            SetErrorLevel 3
            Quit
        ${EndIf}
        DetailPrint "$(ProgramEnded)"
    ${EndIf}
FunctionEnd
!macroend
!insertmacro KivEndProgramFunction ""
!insertmacro KivEndProgramFunction "un."

; Every program of the suite that keeps running. KivStart ends by itself half a second after its starts.
; KivExclude, the list of programs without high-speed scrolling, is ended too: its window's title follows
; the user's language, so it is found by its class alone, and it holds nothing unsaved (each change is
; written at once). It is not started again.
!macro KivEndSuite UN
    !insertmacro KivEndProgram "${UN}" "TKivUSBOptdeck" "Optdeck" "KivPanel"
    !insertmacro KivEndProgram "${UN}" "ORVA_MOU_WHEELSCROLL" "ORVA_MOU_HW4E31" "KivTilt"
    !insertmacro KivEndProgram "${UN}" "ORVA_MOU_WHEELSCROLL" "ORVA_MOU_QSC4E31" "KivScroll"
    !insertmacro KivEndProgram "${UN}" "conStandyByPWR" "conStandyByPWR" "KivResume"
    !insertmacro KivEndProgram "${UN}" "KivExclude" "" "KivExclude"
!macroend

; One file of the product: written on install, removed on uninstall.
!macro KivFile NAME
    !ifdef KIV_INSTALLING
        ClearErrors
        File "${STAGE}/${NAME}"
        ${If} ${Errors}
            StrCpy $R9 "$INSTDIR\${NAME}"
            !insertmacro KivLog "Kiv ${VERSION}: $R9 could not be written"
            MessageBox MB_OK|MB_ICONSTOP "$(NotWritten)" /SD IDOK
            SetErrorLevel 4
            Quit
        ${EndIf}
    !else
        Delete "$INSTDIR\${NAME}"
    !endif
!macroend

Var NoStart

Function .onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/NOSTART" $1
    ${IfNot} ${Errors}
        StrCpy $NoStart 1
    ${EndIf}
FunctionEnd

Function StartSuite
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\KivStart.exe"'
FunctionEnd

Section "-Kiv"
    ; Nothing is written before every program of the suite has ended.
    !insertmacro KivEndSuite ""
    SetOutPath "$INSTDIR"
    SetOverwrite on
    AllowSkipFiles off
    !define KIV_INSTALLING
    !include "${FILES}"
    !undef KIV_INSTALLING
    ClearErrors
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ${If} ${Errors}
        StrCpy $R9 "$INSTDIR\uninstall.exe"
        !insertmacro KivLog "Kiv ${VERSION}: $R9 could not be written"
        MessageBox MB_OK|MB_ICONSTOP "$(NotWritten)" /SD IDOK
        SetErrorLevel 4
        Quit
    ${EndIf}

    CreateDirectory "$SMPROGRAMS\Kiv"
    CreateShortcut "$SMPROGRAMS\Kiv\$(StartSuite).lnk" "$INSTDIR\KivStart.exe" "" "$INSTDIR\KivPanel.exe" 0
    CreateShortcut "$SMPROGRAMS\Kiv\$(UninstallShortcut).lnk" "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Kiv\$(ExcludeShortcut).lnk" "$INSTDIR\KivExclude.exe"
    CreateShortcut "$SMPROGRAMS\Kiv\$(GuideShortcut).lnk" "$INSTDIR\$(GuideFile)"

    ; Started at logon: a Run value needs no rights and the user can switch it off in Task Manager.
    WriteRegStr HKCU "${RUN_KEY}" "Kiv" '"$INSTDIR\KivStart.exe"'

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kiv"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kiv"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\KivPanel.exe",0'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"

    !insertmacro KivLogTold "Kiv ${VERSION}: installed in $INSTDIR" "$(InstalledIn)"
    ${If} ${Silent}
    ${AndIf} $NoStart != 1
        Call StartSuite
    ${EndIf}
SectionEnd

; The uninstaller.

Var FolderGone

Section "-un.Kiv" UnFiles
    !insertmacro KivEndSuite "un."
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ; The parents that the install made, when nothing else uses them.
    RMDir "$LOCALAPPDATA\Programs"
    ${If} ${FileExists} "$INSTDIR\*.*"
        !insertmacro KivLogTold "Kiv ${VERSION}: $INSTDIR holds files Kiv did not install; the folder was kept" "$(FolderKept)"
    ${EndIf}
    RMDir /r "$SMPROGRAMS\Kiv"
    DeleteRegValue HKCU "${RUN_KEY}" "Kiv"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
    ${If} $FolderGone = 1
        !insertmacro KivLogTold "Kiv ${VERSION}: $INSTDIR was already gone; the entries were removed" "$(EntriesRemoved)"
        MessageBox MB_OK|MB_ICONINFORMATION "$(FolderGone)" /SD IDOK
    ${Else}
        !insertmacro KivLogTold "Kiv ${VERSION}: removed from $INSTDIR" "$(RemovedFrom)"
    ${EndIf}
SectionEnd

Section /o "un.$(RemoveSettings)" UnSettings
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "Software\ORVAPC"
    !insertmacro KivLogTold "Kiv ${VERSION}: settings removed" "$(SettingsRemoved)"
SectionEnd

Function un.onInit
    ; Run from elsewhere than the installation (a copy, or the folder deleted by hand): the uninstall
    ; entry says where Kiv was installed.
    ${IfNot} ${FileExists} "$INSTDIR\KivStart.exe"
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 != ""
            StrCpy $INSTDIR $0
        ${EndIf}
    ${EndIf}
    StrCpy $FolderGone 0
    ${IfNot} ${FileExists} "$INSTDIR\KivStart.exe"
        StrCpy $FolderGone 1
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ReadRegStr $1 HKCU "${RUN_KEY}" "Kiv"
        ${If} $0 == ""
        ${AndIf} $1 == ""
        ${AndIfNot} ${FileExists} "$SMPROGRAMS\Kiv\*.*"
            !insertmacro KivLog "Kiv ${VERSION}: not installed in $INSTDIR; nothing to remove"
            MessageBox MB_OK|MB_ICONINFORMATION "$(NotInstalled)" /SD IDOK
            SetErrorLevel 0
            Quit
        ${EndIf}
    ${EndIf}
    ${un.GetParameters} $0
    ClearErrors
    ${un.GetOptions} $0 "/PURGE" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${UnSettings} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

; The components page: the size of the installation the removal frees, and what the settings' box removes.
Function un.ShowComponents
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    SectionSetSize ${UnFiles} $0
FunctionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${UnSettings} "$(RemoveSettingsText)"
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
