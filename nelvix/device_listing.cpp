/*
 * Decides what nelvix-list says and returns, without touching devices or output itself: arguments
 * become a command, and readings plus a filter become a listing and an exit status. The texts come
 * from one table per language, and the functions join their pieces around figures and paths. The
 * listing's marks and the exit status rest on the same match test, so they cannot disagree.
 */
#include "device_listing.h"

#include <algorithm>
#include <cstdio>

namespace kiv::nelvix {

namespace {

// Fields must stay in the order ListTexts declares them, and one left out would silently become an
// empty text. The column heading is spaced to fit the rows of formatListing: vendor starts at
// column 2, product at 9, page at 17, usage at 22 and path at 28, counted from 0.
constexpr ListTexts kEnglish{
    .usage =
        L"usage: nelvix-list [--help]\n"
        L"Lists the HID interfaces that the Nelvix library sees: USB vendor and product IDs, HID usage page "
        L"and\n"
        L"usage (hexadecimal) and interface path. A * marks those that match the settings panel's mouse.\n"
        L"Exit status: 0 the panel's mouse is present, 1 it is not, 2 bad arguments, 3 the system's list of "
        L"HID\n"
        L"interfaces cannot be read, 4 the output cannot be written.\n"
        L"Output: the user's language (Japanese or English); to a console as it is, to a file or a pipe in\n"
        L"UTF-8.\n",
    .unknownArgument = L"nelvix-list: unknown argument: ",
    .interfacesSeen = L"HID interfaces that Nelvix sees: ",
    .none = L"none",
    .columns = L"  vendor product page usage path\n",
    .cannotBeRead = L"  (cannot be read: system error ",
    .cannotBeReadEnd = L")\n",
    .panelMouse = L"The panel's mouse (vendor ",
    .panelMouseProduct = L", product ",
    .panelMouseUsagePage = L", usage page ",
    .panelMouseUsage = L", usage ",
    .panelMouseEnd = L"): ",
    .notFound =
        L"not found, so the panel's tray icon stays hidden.\n"
        L"Next: unplug the mouse and plug it in again, or into another USB port, then run nelvix-list "
        L"again.\n"
        L"Once the system reports the mouse, the list shows a line \"",
    .notFoundEnd =
        L"  ...\", and the panel's tray icon\nappears about a second later, while KivPanel runs.\n",
    .foundOn = L"found on ",
    .foundOnOne = L" interface, marked *.\n",
    .foundOnMany = L" interfaces, marked *.\n",
    .cannotList = L"nelvix-list: the system's list of HID interfaces cannot be read (system error ",
    .cannotWrite = L"nelvix-list: the output cannot be written (system error ",
    .systemErrorEnd = L")\n",
    .miceHeading = L"Mice attached (the ids Kiv's options list them by):",
    .noMouseAttached = L"  none",
    .builtIn = L"  Kiv's own mouse",
    .chosen = L"  chosen in Kiv's options",
    .notChosen = L"  not chosen",
    .chosenHeading = L"Mice chosen in Kiv's options:",
    .noneChosen = L" none",
    .chosenAbsent = L"  (not attached)",
    .noServedMouse =
        L"No mouse that Kiv serves is attached: neither Kiv's own mouse nor a mouse chosen in Kiv's "
        L"options.\n"
        L"Kiv scrolls only the mice it serves, so the panel's tray icon stays hidden and nothing scrolls "
        L"faster.\n"
        L"To use Kiv with this mouse, turn it on in Kiv's options window, on the \"Mice\" page (see \"Using "
        L"Kiv\n"
        L"with another mouse\" in the user guide).\n",
    .servedMouseAttached = L"A mouse that Kiv serves is attached.\n",
};

// The pieces are joined in the same order as the English ones, so each sentence has to be worded
// around figures that come at the same points. The texts for one and for many interfaces are alike
// because the Japanese wording does not change with the number.
constexpr ListTexts kJapanese{
    .usage =
        L"使い方: nelvix-list [--help]\n"
        L"Nelvix ライブラリから見える HID インターフェイスを一覧表示します: USB のベンダー ID と製品 ID、\n"
        L"HID の使用ページと使用法 (16 進数)、インターフェイスのパス。設定パネルのマウスに合うものに * "
        L"を付けます。\n"
        L"終了コード: 0 パネルのマウスがある、1 ない、2 引数の誤り、3 システムの HID "
        L"インターフェイスの一覧を\n"
        L"読めない、4 出力を書き込めない。\n"
        L"出力: ユーザーの言語 (日本語か英語) で、コンソールにはそのまま、ファイルやパイプには UTF-8 "
        L"で書きます。\n",
    .unknownArgument = L"nelvix-list: 不明な引数です: ",
    .interfacesSeen = L"Nelvix から見える HID インターフェイス: ",
    .none = L"なし",
    .columns = L"  vendor product page usage path\n",
    .cannotBeRead = L"  (読み取れません: システム エラー ",
    .cannotBeReadEnd = L")\n",
    .panelMouse = L"設定パネルのマウス (ベンダー ",
    .panelMouseProduct = L"、製品 ",
    .panelMouseUsagePage = L"、使用ページ ",
    .panelMouseUsage = L"、使用法 ",
    .panelMouseEnd = L"): ",
    .notFound =
        L"見つかりません。そのため設定パネルの通知領域のアイコンは表示されません。\n"
        L"次の手順: マウスを抜いて挿し直すか、別の USB ポートに挿してから、もう一度 nelvix-list "
        L"を実行します。\n"
        L"Windows がマウスを認識すると、一覧に \"",
    .notFoundEnd =
        L"  ...\" の行が出て、KivPanel が動いていれば\n約 1 秒後に通知領域のアイコンが現れます。\n",
    .foundOn = L"",
    .foundOnOne = L" 個のインターフェイスで見つかりました (* の行)。\n",
    .foundOnMany = L" 個のインターフェイスで見つかりました (* の行)。\n",
    .cannotList = L"nelvix-list: システムの HID インターフェイスの一覧を読めません (システム エラー ",
    .cannotWrite = L"nelvix-list: 出力を書き込めません (システム エラー ",
    .systemErrorEnd = L")\n",
    .miceHeading = L"接続中のマウス (Kiv のオプションが示す ID):",
    .noMouseAttached = L"  なし",
    .builtIn = L"  Kiv 専用のマウス",
    .chosen = L"  Kiv のオプションで選択済み",
    .notChosen = L"  未選択",
    .chosenHeading = L"Kiv のオプションで選んだマウス:",
    .noneChosen = L" なし",
    .chosenAbsent = L"  (未接続)",
    .noServedMouse =
        L"Kiv が対応するマウスが接続されていません。Kiv 専用のマウスも、Kiv "
        L"のオプションで選んだマウスもありません。\n"
        L"Kiv は対応するマウスだけをスクロールするため、設定パネルの通知領域のアイコンは表示されず、"
        L"高速スクロールも働きません。\n"
        L"このマウスで Kiv を使うには、Kiv のオプション ウィンドウの「マウス」ページでオンにしてください\n"
        L"(ユーザー ガイドの「ほかのマウスで Kiv を使う」を参照)。\n",
    .servedMouseAttached = L"Kiv が対応するマウスが接続されています。\n",
};

// Pads to at least four digits, so 0x1 gives 0001. A larger value is not cut: a 32-bit one needs
// eight digits at most, which the buffer holds with room for the NUL.
std::wstring hex4(std::uint32_t value) {
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%04X", static_cast<unsigned>(value));
    return text;
}

// The comparison is exact, so "--HELP" is not a help request.
bool isHelp(std::wstring_view argument) {
    return argument == L"--help" || argument == L"-h" || argument == L"/?";
}

// An interface that could not be read has only its path filled in, and its zero IDs must not be
// compared with the filter.
bool isMatch(const InterfaceReading& reading, const DeviceFilter& filter) {
    return reading.readable() && matches(filter, reading.hid);
}

// The parts are only viewed during the call, so callers may pass temporaries such as the result of
// std::to_wstring; the returned string owns its copy.
std::wstring joined(std::initializer_list<std::wstring_view> parts) {
    std::wstring text;
    for (auto part : parts) text += part;
    return text;
}

}  // namespace

// Any language other than Japanese gets the English texts. The tables live as long as the program,
// so the reference stays valid.
const ListTexts& listTexts(UiLanguage language) {
    return language == UiLanguage::Japanese ? kJapanese : kEnglish;
}

// Help counts only as the single argument: "--help" gives Help, while "--help x" and "x --help"
// both give BadArguments.
ListCommand parseListArguments(std::span<const std::wstring_view> arguments) {
    if (arguments.empty()) return ListCommand::List;
    if (arguments.size() == 1 && isHelp(arguments[0])) return ListCommand::Help;
    return ListCommand::BadArguments;
}

// For "--help x" the argument named is x, for "x --help" it is also x, and for "--help --help" it
// is the second one.
std::wstring badArgumentsMessage(std::span<const std::wstring_view> arguments, UiLanguage language) {
    const ListTexts& t = listTexts(language);
    // A help request is understood only alone, so the first argument counts unless it is one.
    const std::size_t wrong = !arguments.empty() && isHelp(arguments[0]) && arguments.size() > 1 ? 1 : 0;
    // The bounds test covers an empty argument list, which then names nothing but still shows the
    // usage.
    return joined({t.unknownArgument, wrong < arguments.size() ? arguments[wrong] : L"", L"\n", t.usage});
}

// Builds the text in three parts: the count with the column heading, one row for each interface in
// the order given, and the verdict on the filter. The number of matches gathered over the rows
// chooses the verdict.
std::wstring formatListing(const std::vector<InterfaceReading>& interfaces, const DeviceFilter& filter,
                           UiLanguage language) {
    const ListTexts& t = listTexts(language);
    std::wstring text(t.interfacesSeen);
    text += interfaces.empty() ? std::wstring(t.none) : std::to_wstring(interfaces.size());
    text += L'\n';
    // Without interfaces the first line already says none, so a heading would stand over nothing.
    if (!interfaces.empty()) text += t.columns;
    std::size_t matching = 0;
    for (const auto& reading : interfaces) {
        const bool match = isMatch(reading, filter);
        matching += match ? 1 : 0;
        // Both marks are two characters wide, which keeps marked and unmarked rows aligned.
        text += match ? L"* " : L"  ";
        if (reading.readable()) {
            const auto& hid = reading.hid;
            text += hex4(hid.vendorId) + L"   " + hex4(hid.productId) + L"    " + hex4(hid.usagePage) + L" " +
                    hex4(hid.usage) + L"  " + hid.path + L'\n';
        } else {
            // The dashes take the same widths as the four hexadecimal fields, so the path starts
            // at column 28 here too. The system error follows in decimal.
            text += L"----   ----    ---- ----  " + reading.hid.path +
                    joined({t.cannotBeRead, std::to_wstring(reading.error), t.cannotBeReadEnd});
        }
    }
    text += joined({t.panelMouse, hex4(filter.vendorId), t.panelMouseProduct, hex4(filter.productId),
                    t.panelMouseUsagePage, hex4(filter.usagePage), t.panelMouseUsage, hex4(filter.usage),
                    t.panelMouseEnd});
    // The line promised to the user repeats the spacing of a matching row. With kPanelMouseFilter
    // it reads "* 0B7C   4E31    000C 0001  ...", so a change to the row format has to be made
    // here as well.
    if (matching == 0)
        text += joined({t.notFound, L"* ", hex4(filter.vendorId), L"   ", hex4(filter.productId), L"    ",
                        hex4(filter.usagePage), L" ", hex4(filter.usage), t.notFoundEnd});
    else
        text += joined({t.foundOn, std::to_wstring(matching), matching == 1 ? t.foundOnOne : t.foundOnMany});
    return text;
}

// One matching interface is enough for status 0. An empty list gives 1, as does a list where the
// only candidate could not be read.
int listingExitStatus(const std::vector<InterfaceReading>& interfaces, const DeviceFilter& filter) {
    return std::any_of(interfaces.begin(), interfaces.end(), [&](auto& r) { return isMatch(r, filter); })
               ? kExitMousePresent
               : kExitMouseAbsent;
}

// Takes the error as a decimal number: 5 gives "(system error 5)" in the English text, followed by
// a line break.
std::wstring cannotListMessage(std::uint32_t error, UiLanguage language) {
    const ListTexts& t = listTexts(language);
    return joined({t.cannotList, std::to_wstring(error), t.systemErrorEnd});
}

// Shares its closing piece with cannotListMessage, so a change to systemErrorEnd alters both
// messages.
std::wstring writeFailedMessage(std::uint32_t error, UiLanguage language) {
    const ListTexts& t = listTexts(language);
    return joined({t.cannotWrite, std::to_wstring(error), t.systemErrorEnd});
}

}  // namespace kiv::nelvix
