; The Japanese pages in the suite's own spelling: 「フォルダー」 and 「コンピューター」 with the long vowel mark,
; as the programs, the guide and current Windows write them, where NSIS's Japanese texts write 「フォルダ」 and
; 「コンピュータ」. Included by Kiv.nsi after its languages. NSIS's built-in strings (^Name) are replaced here;
; its Modern UI texts by the page settings in Kiv.nsi, which take the Kiv... strings below.

LangString ^DirSubCaption ${LANG_JAPANESE} ": インストール フォルダー"
LangString ^UnDirSubCaption ${LANG_JAPANESE} ": アンインストール フォルダー"
LangString ^DirText ${LANG_JAPANESE} "$(^NameDA) を以下のフォルダーにインストールします。別のフォルダーにインストールするには、「参照」を押してフォルダーを選択してください。 $_CLICK"
LangString ^DirSubText ${LANG_JAPANESE} "インストール先のフォルダー"
LangString ^DirBrowseText ${LANG_JAPANESE} "$(^NameDA) をインストールするフォルダーを選択:"
LangString ^UnDirText ${LANG_JAPANESE} "$(^NameDA) を以下のフォルダーからアンインストールします。別のフォルダーからアンインストールするには、「参照」を押してフォルダーを選択してください。 $_CLICK"
LangString ^UnDirBrowseText ${LANG_JAPANESE} "$(^NameDA) をアンインストールするフォルダーを選択:"
LangString ^UninstallingText ${LANG_JAPANESE} "$(^NameDA) を以下のフォルダーからアンインストールします。 $_CLICK"
LangString ^CreateFolder ${LANG_JAPANESE} "フォルダー作成: "
LangString ^OutputFolder ${LANG_JAPANESE} "出力先フォルダー: "
LangString ^RemoveFolder ${LANG_JAPANESE} "フォルダー削除: "

LangString KivDirectorySubtitle ${LANG_ENGLISH} "Choose the folder in which to install $(^NameDA)."
LangString KivDirectorySubtitle ${LANG_JAPANESE} "$(^NameDA) をインストールするフォルダーを選択してください。"
LangString KivFinishText ${LANG_ENGLISH} "$(^NameDA) has been installed on your computer.$\r$\n$\r$\nClick Finish to close Setup."
LangString KivFinishText ${LANG_JAPANESE} "$(^NameDA) は、このコンピューターにインストールされました。$\r$\n$\r$\n「完了」をクリックしてセットアップを閉じます。"
; The last page's box that opens the options window on its Mice page.
LangString KivChooseMice ${LANG_ENGLISH} "Choose which mice Kiv works with"
LangString KivChooseMice ${LANG_JAPANESE} "Kiv を使うマウスを選ぶ"
LangString KivConfirmSubtitle ${LANG_ENGLISH} "Remove $(^NameDA) from your computer."
LangString KivConfirmSubtitle ${LANG_JAPANESE} "$(^NameDA) をこのコンピューターから削除します。"
