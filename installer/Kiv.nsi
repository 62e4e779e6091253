; The per-user installer of the Kiv suite, and its uninstaller. Built by tools/make-installer, which passes:
;   VERSION   the suite's version (the uninstall entry and the installer's name)
;   STAGE     the folder of the files to install (the product component of the build, see kiv_install_product)
;   FILES     a generated list of the files under STAGE, one `!insertmacro KivFile NAME` line each
;   OUTFILE   the installer to write
;   TARGET    x86-unicode (the product) or amd64-unicode (the x86_64 build, for the tests under 64-bit Wine)
;
; Command line, besides NSIS's own /S (silent) and /D=FOLDER:
;   installer:   /NOSTART   silent mode: do not start the suite at the end (a silent install never opens
;                           the options window, which the last page's second box offers)
;   uninstaller: /PURGE     also remove the settings (HKCU\Software\ORVAPC\Glidekit)
; Exit codes: 0 done (also: nothing to uninstall); 1 cancelled by the user; 2 stopped by an error NSIS
; reports itself; 3 a program of the suite did not end; 4 a file could not be written; 5 another setup or
; uninstall of Kiv still ran after 60 s; 6 the chosen folder and its subfolder Kiv both hold other files.
; Each run appends its outcome to %TEMP%\Kiv-setup.log.
;
; What is Kiv's own: the files of the product list, uninstall.exe and the setup's two work folders in the
; installation folder, nothing else. A folder that holds other files gets a folder Kiv of its own. An upgrade
; writes the new files beside the old ones and swaps them in; when one cannot be swapped, every file goes back
; and the earlier version runs again. An upgrade into another folder removes the earlier folder. The
; uninstaller removes the Run value, the Start-menu folder and the uninstall entry only while they are its
; folder's; it keeps a folder that still holds other files (the log says so).
; The quiet command runs the uninstaller where it is (_?=): it starts a copy of itself from the temporary
; folder, waits for it and ends with its exit code.

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kiv"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SETTINGS_KEY "Software\ORVAPC\Glidekit"
!define SYNCHRONIZE 0x00100000
!define WAIT_OBJECT_0 0
!define WAIT_TIMEOUT 258
!define ERROR_ALREADY_EXISTS 183
; One setup or uninstall at a time: the second waits for the first, up to 60 s.
!define SETUP_MUTEX "Local\Kiv.Setup"
; The setup's work folders in the installation folder: the new files before they are swapped in, and the
; earlier files until the swap is done.
!define NEW_FILES "~kiv-new"
!define OLD_FILES "~kiv-old"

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
; The second box opens the options window on its Mice page, where the user chooses the mice beside Kiv's own
; that Kiv serves. Ticked, as the first: the page shows which mouse is which and whether any is on. A silent
; install shows no page and so opens nothing.
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(KivChooseMice)"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenMicePage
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
LangString NotWritten ${LANG_ENGLISH} "$R9 could not be written; another program may hold it open. Nothing was changed: what was installed before stays as it was. Close that program, then run the setup again."
LangString NotWritten ${LANG_JAPANESE} "$R9 を書き込めませんでした。ほかのプログラムがこのファイルを開いている可能性があります。何も変更していません。以前にインストールされていたものはそのまま残ります。そのプログラムを閉じてから、もう一度セットアップを実行してください。"
LangString SetupBusy ${LANG_ENGLISH} "Another setup or uninstall of Kiv is still running. Nothing was changed. Let it finish, then run this again."
LangString SetupBusy ${LANG_JAPANESE} "Kiv の別のセットアップまたはアンインストールがまだ実行中です。何も変更していません。それが終わってから、もう一度実行してください。"
LangString FolderTaken ${LANG_ENGLISH} "$R9 and $INSTDIR hold files of other programs. Kiv installs only into a folder of its own: choose an empty folder and run the setup again. Nothing was changed."
LangString FolderTaken ${LANG_JAPANESE} "$R9 と $INSTDIR にはほかのプログラムのファイルがあります。Kiv は専用のフォルダーにだけインストールします。空のフォルダーを選んで、もう一度セットアップを実行してください。何も変更していません。"
LangString InstalledElsewhere ${LANG_ENGLISH} "Kiv is installed in $R9, not in $INSTDIR. That installation, its shortcuts and its entries were left as they are."
LangString InstalledElsewhere ${LANG_JAPANESE} "Kiv は $INSTDIR ではなく $R9 にインストールされています。そのインストール、ショートカット、登録はそのままにしました。"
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
LangString WaitingForSetup ${LANG_ENGLISH} "Waiting for another setup of Kiv"
LangString WaitingForSetup ${LANG_JAPANESE} "Kiv の別のセットアップが終わるのを待っています"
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
Var LogSize
; Whether this run ended programs of the suite (they are started again when it stops before the end).
Var Ended
; The folder of the installation found at the start (the uninstall entry's), empty when there is none.
Var Previous

; A line in %TEMP%\Kiv-setup.log (UTF-16 with its byte order mark) and in the details.
!macro KivLog TEXT
    !insertmacro KivLogTold "${TEXT}" "${TEXT}"
!macroend

; The same with the details' line in the installer's language: TOLD, a LangString.
!macro KivLogTold TEXT TOLD
    DetailPrint "${TOLD}"
    FileOpen $Log "$TEMP\Kiv-setup.log" a
    ${If} $Log != ""
        FileSeek $Log 0 END $LogSize
        ${If} $LogSize = 0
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
            Call ${UN}StartAgain
            MessageBox MB_OK|MB_ICONSTOP "$(DidNotEnd)" /SD IDOK
            SetErrorLevel 3
            Quit
        ${EndIf}
        DetailPrint "$(ProgramEnded)"
        StrCpy $Ended 1
    ${EndIf}
FunctionEnd

; The programs ended so far come back from the installation, as at logon (from the earlier folder when
; the setup was to move it); each one's own rule keeps it single.
Function ${UN}StartAgain
    ${If} $Ended = 1
        ${If} ${FileExists} "$INSTDIR\KivStart.exe"
            SetOutPath "$INSTDIR"
            Exec '"$INSTDIR\KivStart.exe"'
        ${ElseIf} $Previous != ""
        ${AndIf} ${FileExists} "$Previous\KivStart.exe"
            SetOutPath "$Previous"
            Exec '"$Previous\KivStart.exe"'
        ${EndIf}
    ${EndIf}
FunctionEnd

; One setup or uninstall at a time: the named mutex, owned while this one runs (the system lets it go when
; the process ends); a second one waits up to 60 s for it, then stops with exit code 5.
Function ${UN}TakeTurn
    System::Call 'kernel32::CreateMutexW(p 0, i 1, w "${SETUP_MUTEX}") p .r0 ?e'
    Pop $1
    ${If} $1 = ${ERROR_ALREADY_EXISTS}
        DetailPrint "$(WaitingForSetup)"
        System::Call 'kernel32::WaitForSingleObject(p r0, i 60000) i .r1'
        ${If} $1 = ${WAIT_TIMEOUT}
            !insertmacro KivLog "Kiv ${VERSION}: another setup or uninstall of Kiv still ran after 60 s; nothing was changed"
            MessageBox MB_OK|MB_ICONSTOP "$(SetupBusy)" /SD IDOK
            SetErrorLevel 5
            Quit
        ${EndIf}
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

; One file of the product, in the step KIV_FILE_STEP of the setup or the uninstaller:
;   new      written into the folder of new files (SetOverwrite try: a failure sets the error flag, where
;            NSIS would ask Retry or Cancel)
;   swap     the earlier copy into the folder of old files, the new one into its place
;   restore  the swap undone
;   size     its size added to $Size
;   earlier  removed from the earlier installation's folder $Previous; $Kept set when it stays
;   remove   removed by the uninstaller
!macro KivFile NAME
    !insertmacro KivFile_${KIV_FILE_STEP} "${NAME}"
!macroend

!macro KivFile_new NAME
    ClearErrors
    File "${STAGE}/${NAME}"
    ${If} ${Errors}
        StrCpy $R9 "$INSTDIR\${NAME}"
        Call NotWritten
    ${EndIf}
!macroend

!macro KivFile_swap NAME
    ${If} ${FileExists} "$INSTDIR\${NAME}"
        ; A read-only copy is still Kiv's own.
        SetFileAttributes "$INSTDIR\${NAME}" NORMAL
        ClearErrors
        Rename "$INSTDIR\${NAME}" "$INSTDIR\${OLD_FILES}\${NAME}"
        ${If} ${Errors}
            StrCpy $R9 "$INSTDIR\${NAME}"
            Call NotWritten
        ${EndIf}
    ${EndIf}
    ClearErrors
    Rename "$INSTDIR\${NEW_FILES}\${NAME}" "$INSTDIR\${NAME}"
    ${If} ${Errors}
        StrCpy $R9 "$INSTDIR\${NAME}"
        Call NotWritten
    ${EndIf}
!macroend

!macro KivFile_restore NAME
    ${IfNot} ${FileExists} "$INSTDIR\${NEW_FILES}\${NAME}"
        Delete "$INSTDIR\${NAME}"
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\${OLD_FILES}\${NAME}"
        Rename "$INSTDIR\${OLD_FILES}\${NAME}" "$INSTDIR\${NAME}"
    ${EndIf}
!macroend

!macro KivFile_size NAME
    FileOpen $R8 "$INSTDIR\${NAME}" r
    ${If} $R8 != ""
        FileSeek $R8 0 END $R7
        FileClose $R8
        IntOp $Size $Size + $R7
    ${EndIf}
!macroend

!macro KivFile_earlier NAME
    SetFileAttributes "$Previous\${NAME}" NORMAL
    Delete "$Previous\${NAME}"
    ${If} ${FileExists} "$Previous\${NAME}"
        StrCpy $Kept "$Previous\${NAME}"
    ${EndIf}
!macroend

!macro KivFile_remove NAME
    SetFileAttributes "$INSTDIR\${NAME}" NORMAL
    Delete "$INSTDIR\${NAME}"
!macroend

; Removes a folder of the uninstaller's once it is empty. While another program (a file window, a scanner)
; has the folder open, its removal fails, or waits until that program closes it, and until then the folder
; shows and its parent cannot go: it is tried again for up to 2 s while the folder shows and holds nothing.
; A folder that holds anything is kept at once.
!macro KivRemoveEmptyFolder FOLDER
    Push $0
    Push $1
    StrCpy $1 0
    ${Do}
        RMDir "${FOLDER}"
        ${IfNot} ${FileExists} "${FOLDER}"
            ${Break}
        ${EndIf}
        ${un.DirState} "${FOLDER}" $0
        ${If} $0 = 1
        ${OrIf} $1 >= 20
            ${Break}
        ${EndIf}
        Sleep 100
        IntOp $1 $1 + 1
    ${Loop}
    Pop $1
    Pop $0
!macroend

Var NoStart
; Whether the swap of the files has begun (a failure from then on puts the earlier files back).
Var Swapping
; Whether this run made the installation folder (a failure removes it again).
Var MadeFolder
Var Size
Var Kept

Function .onInit
    Call TakeTurn
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/NOSTART" $1
    ${IfNot} ${Errors}
        StrCpy $NoStart 1
    ${EndIf}
    ReadRegStr $Previous HKCU "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $Ended 0
    StrCpy $Swapping 0
    StrCpy $MadeFolder 0
FunctionEnd

Function StartSuite
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\KivStart.exe"'
FunctionEnd

; The setup runs as the user (RequestExecutionLevel user), so the window it starts is the user's own too.
Function OpenMicePage
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\KivExclude.exe" /page:mice'
FunctionEnd

; $0: 1 when $INSTDIR is Kiv's own (the installation found at the start, or a folder that is empty or not
; there yet), 0 when it holds other files.
Function IsOwnFolder
    StrCpy $0 1
    ${If} $INSTDIR != $Previous
        ${DirState} "$INSTDIR" $1
        ${If} $1 = 1
            StrCpy $0 0
        ${EndIf}
    ${EndIf}
FunctionEnd

; A folder that holds other files gets a folder Kiv of its own; when that one holds other files too, the
; setup stops before it changes anything.
Function TakeFolder
    Call IsOwnFolder
    ${If} $0 = 0
        StrCpy $R9 "$INSTDIR"
        StrCpy $INSTDIR "$INSTDIR\Kiv"
        Call IsOwnFolder
        ${If} $0 = 0
            !insertmacro KivLog "Kiv ${VERSION}: $R9 and $INSTDIR hold other files; nothing was changed"
            MessageBox MB_OK|MB_ICONSTOP "$(FolderTaken)" /SD IDOK
            SetErrorLevel 6
            Quit
        ${EndIf}
        !insertmacro KivLog "Kiv ${VERSION}: $R9 holds other files; Kiv goes into $INSTDIR"
    ${EndIf}
FunctionEnd

; The swap undone: each earlier file back in its place, the new ones gone.
Function RestoreEarlierFiles
    !define KIV_FILE_STEP restore
    !include "${FILES}"
    !insertmacro KivFile "uninstall.exe"
    !undef KIV_FILE_STEP
FunctionEnd

; $R9 could not be written: everything goes back as it was, the programs ended come back, exit code 4.
Function NotWritten
    !insertmacro KivLog "Kiv ${VERSION}: $R9 could not be written; nothing was changed"
    ${If} $Swapping = 1
        Call RestoreEarlierFiles
    ${EndIf}
    Call RemoveWorkFolders
    Call StartAgain
    MessageBox MB_OK|MB_ICONSTOP "$(NotWritten)" /SD IDOK
    SetErrorLevel 4
    Quit
FunctionEnd

Function RemoveWorkFolders
    SetOutPath "$TEMP"
    RMDir /r "$INSTDIR\${NEW_FILES}"
    RMDir /r "$INSTDIR\${OLD_FILES}"
    ${If} $MadeFolder = 1
        RMDir "$INSTDIR"
    ${EndIf}
FunctionEnd

; NSIS stopped the setup itself (exit code 2): the same way back.
Function .onInstFailed
    ${If} $Swapping = 1
        Call RestoreEarlierFiles
    ${EndIf}
    Call RemoveWorkFolders
    Call StartAgain
    !insertmacro KivLog "Kiv ${VERSION}: stopped by an error; nothing was changed"
FunctionEnd

; After an upgrade into another folder: the earlier folder's files go, and the folder with them unless it
; holds other files. While one of its files cannot be removed, its uninstaller stays beside it.
Function RemoveEarlierFolder
    StrCpy $Kept ""
    !define KIV_FILE_STEP earlier
    !include "${FILES}"
    !undef KIV_FILE_STEP
    ${If} $Kept == ""
        !insertmacro KivFile_earlier "uninstall.exe"
        RMDir /r "$Previous\${NEW_FILES}"
        RMDir /r "$Previous\${OLD_FILES}"
        RMDir "$Previous"
    ${EndIf}
    ${If} $Kept != ""
        ; The uninstaller left there is this version's, which leaves the new installation alone (an earlier
        ; version's would remove its Run value, entry and shortcuts).
        WriteUninstaller "$Previous\uninstall.exe"
        !insertmacro KivLog "Kiv ${VERSION}: the earlier folder $Previous was kept: $Kept could not be removed"
    ${ElseIf} ${FileExists} "$Previous\*.*"
        !insertmacro KivLog "Kiv ${VERSION}: the earlier folder $Previous holds files Kiv did not install; they were kept"
    ${Else}
        !insertmacro KivLog "Kiv ${VERSION}: the earlier folder $Previous was removed"
    ${EndIf}
FunctionEnd

Section "-Kiv"
    Call TakeFolder
    ; Nothing is written before every program of the suite has ended.
    !insertmacro KivEndSuite ""
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        StrCpy $MadeFolder 1
    ${EndIf}
    ; What a run that was cut off left.
    RMDir /r "$INSTDIR\${NEW_FILES}"
    RMDir /r "$INSTDIR\${OLD_FILES}"
    ClearErrors
    CreateDirectory "$INSTDIR\${NEW_FILES}"
    CreateDirectory "$INSTDIR\${OLD_FILES}"
    ${If} ${Errors}
        StrCpy $R9 "$INSTDIR\${NEW_FILES}"
        Call NotWritten
    ${EndIf}

    ; The new files beside the installed ones: a failure here has changed nothing.
    SetOutPath "$INSTDIR\${NEW_FILES}"
    SetOverwrite try
    !define KIV_FILE_STEP new
    !include "${FILES}"
    !undef KIV_FILE_STEP
    ClearErrors
    WriteUninstaller "$INSTDIR\${NEW_FILES}\uninstall.exe"
    ${If} ${Errors}
        StrCpy $R9 "$INSTDIR\uninstall.exe"
        Call NotWritten
    ${EndIf}

    ; Then each into its place, the earlier copy kept until every one is there.
    StrCpy $Swapping 1
    !define KIV_FILE_STEP swap
    !include "${FILES}"
    !insertmacro KivFile "uninstall.exe"
    !undef KIV_FILE_STEP
    StrCpy $Swapping 0
    StrCpy $MadeFolder 0
    Call RemoveWorkFolders
    SetOutPath "$INSTDIR"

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
    ; With _?= the uninstaller runs where it is, and waits for the copy of itself that removes the folder:
    ; its exit code reaches the caller.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; The product's files only, in kilobytes rounded up: the folder may hold other things.
    StrCpy $Size 0
    !define KIV_FILE_STEP size
    !include "${FILES}"
    !insertmacro KivFile "uninstall.exe"
    !undef KIV_FILE_STEP
    IntOp $Size $Size + 1023
    IntOp $Size $Size / 1024
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$Size"

    !insertmacro KivLogTold "Kiv ${VERSION}: installed in $INSTDIR" "$(InstalledIn)"
    ${If} $Previous != ""
    ${AndIf} $Previous != $INSTDIR
    ${AndIf} ${FileExists} "$Previous\*.*"
        Call RemoveEarlierFolder
    ${EndIf}
    ${If} ${Silent}
    ${AndIf} $NoStart != 1
        Call StartSuite
    ${EndIf}
SectionEnd

; The uninstaller.

Var FolderGone
; The folder the uninstall entry names, and whether the entries and shortcuts are this folder's (the entry
; names it, or names none).
Var Registered
Var Owned

Section "-un.Kiv" UnFiles
    ${If} $Owned = 1
        !insertmacro KivEndSuite "un."
    ${EndIf}
    !define KIV_FILE_STEP remove
    !include "${FILES}"
    !insertmacro KivFile "uninstall.exe"
    !undef KIV_FILE_STEP
    RMDir /r "$INSTDIR\${NEW_FILES}"
    RMDir /r "$INSTDIR\${OLD_FILES}"
    !insertmacro KivRemoveEmptyFolder "$INSTDIR"
    ; The parents that the install made, when nothing else uses them.
    !insertmacro KivRemoveEmptyFolder "$LOCALAPPDATA\Programs"
    ${If} ${FileExists} "$INSTDIR\*.*"
        !insertmacro KivLogTold "Kiv ${VERSION}: $INSTDIR holds files Kiv did not install; the folder was kept" "$(FolderKept)"
    ${EndIf}
    ; Another folder's installation (an upgrade moved it) keeps its Run value, entry and shortcuts.
    ReadRegStr $0 HKCU "${RUN_KEY}" "Kiv"
    ${If} $0 == '"$INSTDIR\KivStart.exe"'
        DeleteRegValue HKCU "${RUN_KEY}" "Kiv"
    ${EndIf}
    ${If} $Owned = 1
        RMDir /r "$SMPROGRAMS\Kiv"
        DeleteRegKey HKCU "${UNINSTALL_KEY}"
        DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
    ${Else}
        !insertmacro KivLog "Kiv ${VERSION}: the installation in $Registered was left as it is"
    ${EndIf}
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

; Run where it is (the quiet command's _?= names its own folder), the uninstaller could not remove itself:
; it runs a copy of itself from the temporary folder, waits for it and ends with its exit code.
Function un.RunCopy
    GetTempFileName $R0
    Delete "$R0"
    ClearErrors
    CreateDirectory "$R0"
    CopyFiles /SILENT "$EXEPATH" "$R0\uninstall.exe"
    ${If} ${Errors}
        StrCpy $R9 "$R0\uninstall.exe"
        !insertmacro KivLog "Kiv ${VERSION}: $R9 could not be written; nothing was changed"
        MessageBox MB_OK|MB_ICONSTOP "$(NotWritten)" /SD IDOK
        SetErrorLevel 4
        Quit
    ${EndIf}
    ; NSIS ends the parameters before _?=; the copy gets them and the folder.
    ${un.GetParameters} $R1
    ClearErrors
    ExecWait '"$R0\uninstall.exe" $R1 _?=$INSTDIR' $R2
    ${If} ${Errors}
        StrCpy $R2 2
    ${EndIf}
    ${If} $R2 = 0
    ${AndIf} ${FileExists} "$INSTDIR\uninstall.exe"
        ; This program's own file cannot go while it runs: the copy removes it, and the folder, once this
        ; program has ended. The copy stays in the temporary folder.
        System::Call 'kernel32::GetCurrentProcessId() i .r3'
        Exec '"$R0\uninstall.exe" /SWEEP=$3 _?=$INSTDIR'
    ${Else}
        Delete "$R0\uninstall.exe"
        RMDir "$R0"
    ${EndIf}
    SetErrorLevel $R2
    Quit
FunctionEnd

Function un.onInit
    ; The copy that removes the quiet command's uninstaller once it has ended.
    ${un.GetParameters} $0
    ClearErrors
    ${un.GetOptions} $0 "/SWEEP=" $1
    ${IfNot} ${Errors}
        System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2'
        ${If} $2 != 0
            System::Call 'kernel32::WaitForSingleObject(p r2, i 30000) i'
            System::Call 'kernel32::CloseHandle(p r2) i'
        ${EndIf}
        Delete "$INSTDIR\uninstall.exe"
        !insertmacro KivRemoveEmptyFolder "$INSTDIR"
        !insertmacro KivRemoveEmptyFolder "$LOCALAPPDATA\Programs"
        Quit
    ${EndIf}
    ${If} $EXEDIR == $INSTDIR
        Call un.RunCopy
    ${EndIf}
    Call un.TakeTurn
    StrCpy $Ended 0
    ReadRegStr $Registered HKCU "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $Owned 0
    ${If} $Registered == ""
    ${OrIf} $Registered == $INSTDIR
        StrCpy $Owned 1
    ${EndIf}
    StrCpy $FolderGone 0
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        StrCpy $FolderGone 1
        ReadRegStr $1 HKCU "${RUN_KEY}" "Kiv"
        ${If} $Owned = 0
        ${AndIf} $1 != '"$INSTDIR\KivStart.exe"'
            StrCpy $R9 $Registered
            !insertmacro KivLog "Kiv ${VERSION}: not installed in $INSTDIR but in $Registered; nothing to remove"
            MessageBox MB_OK|MB_ICONINFORMATION "$(InstalledElsewhere)" /SD IDOK
            SetErrorLevel 0
            Quit
        ${EndIf}
        ${If} $Registered == ""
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
