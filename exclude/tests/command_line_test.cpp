/*
 * Checks the path from a raw command line to what the program does with it. readCommandLine turns
 * the line into an action with a page, or into a refusal with its reason and argument, and a table
 * of lines pins that down. refusalText then turns a refused line into the message for the user,
 * checked in English and in Japanese with the texts that textsFor picks.
 */
#include "exclude/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace kiv::exclude;

namespace {

using Action = CommandLine::Action;
using Refusal = CommandLine::Refusal;

std::string shown(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A text without a line break comes back whole, because find then gives npos and substr takes
// everything.
std::u16string firstLine(const std::u16string& text) {
    return text.substr(0, text.find(u"\r\n"));
}

// An accepted line is expected with Refusal::unknown and an empty argument as fillers, the same as
// usage in the test below.
CommandLine opens(std::optional<Page> page) {
    return {Action::open, page, Refusal::unknown, {}};
}
CommandLine refuses(Refusal why, std::u16string argument) {
    return {Action::refuse, std::nullopt, why, std::move(argument)};
}

TEST(KivExcludeCommandLine, OpensOnTheNamedPageAndRefusesEverythingElse) {
    struct Case {
        std::u16string_view line;
        CommandLine want;
    };
    const CommandLine usage{Action::usage, std::nullopt, Refusal::unknown, {}};
    // The array takes its size from the cases, so one can be added without a count. The order of
    // the checks shows where a line has two arguments: a bad first one is reported as unknown
    // before the second is counted, as with /bogus, and "/page: mice" splits at the blank, so the
    // refusal names /page: and not mice. An unclosed quote runs to the end of the line and is
    // accepted.
    for (const auto& [line, want] : std::array{
             // The window's own first page; the program's name may be quoted, with blanks in it.
             Case{u"KivExclude.exe", opens(std::nullopt)},
             Case{u"\"C:\\Program Files\\Kiv\\KivExclude.exe\"", opens(std::nullopt)},
             Case{u"\"C:\\Program Files\\Kiv\\KivExclude.exe\"   \t", opens(std::nullopt)},
             // The installer's finish page: the program quoted, then the switch.
             Case{u"\"C:\\Users\\me\\AppData\\Local\\Programs\\Kiv\\KivExclude.exe\" /page:mice",
                  opens(Page::mice)},
             Case{u"KivExclude /page:programs", opens(Page::programs)},
             Case{u"KivExclude\t/page:settings", opens(Page::settings)},
             Case{u"KivExclude /PAGE:Mice", opens(Page::mice)},
             Case{u"KivExclude \"/page:mice\"", opens(Page::mice)},
             Case{u"KivExclude /?", usage},
             Case{u"KivExclude /HELP", usage},
             // Malformed or unknown: refused as given, the quotes dropped.
             Case{u"KivExclude /page:", refuses(Refusal::unknown, u"/page:")},
             Case{u"KivExclude /page", refuses(Refusal::unknown, u"/page")},
             Case{u"KivExclude /page:mouse", refuses(Refusal::unknown, u"/page:mouse")},
             Case{u"KivExclude /page:mice,settings", refuses(Refusal::unknown, u"/page:mice,settings")},
             Case{u"KivExclude /page=mice", refuses(Refusal::unknown, u"/page=mice")},
             Case{u"KivExclude /page: mice", refuses(Refusal::unknown, u"/page:")},
             Case{u"KivExclude -page:mice", refuses(Refusal::unknown, u"-page:mice")},
             Case{u"KivExclude mice", refuses(Refusal::unknown, u"mice")},
             Case{u"KivExclude \"\"", refuses(Refusal::unknown, u"")},
             Case{u"KivExclude \"/page:mice", opens(Page::mice)},
             Case{u"KivExclude /page:マウス", refuses(Refusal::unknown, u"/page:マウス")},
             // One argument at most: the second is refused, whatever it is.
             Case{u"KivExclude /page:mice /page:settings", refuses(Refusal::oneTooMany, u"/page:settings")},
             Case{u"KivExclude /page:mice extra", refuses(Refusal::oneTooMany, u"extra")},
             Case{u"KivExclude /? /page:mice", refuses(Refusal::oneTooMany, u"/page:mice")},
             Case{u"KivExclude /bogus /page:mice", refuses(Refusal::unknown, u"/bogus")},
         })
        EXPECT_EQ(readCommandLine(line), want) << shown(line);
}

TEST(KivExcludeCommandLine, TheRefusalNamesTheArgumentThenGivesTheUsageInTheUsersLanguage) {
    const ExcludeTexts& en = textsFor(0x0409);
    EXPECT_EQ(refusalText(en, readCommandLine(u"KivExclude /page:mouse")),
              u"Unknown argument: \"/page:mouse\"\r\n\r\n"
              u"Usage: KivExclude [/page:programs | /page:settings | /page:mice | /?]\r\n\r\n"
              u"/page: opens the options window on that page (Programs, Settings, Mice); while the window is "
              u"open, it turns to that page.\r\n"
              u"/?: shows this text.");
    // The usage after the first line was compared in full above, so the other reason needs its
    // first line only.
    EXPECT_EQ(firstLine(refusalText(en, readCommandLine(u"KivExclude /page:mice x"))),
              u"One argument at most: \"x\" is one too many.");
    // 0x0411 is Japanese and 0x0409 above is US English, as Windows numbers its languages.
    const ExcludeTexts& ja = textsFor(0x0411);
    EXPECT_EQ(
        refusalText(ja, readCommandLine(u"KivExclude /page:")),
        u"不明な引数です: \"/page:\"\r\n\r\n"
        u"使い方: KivExclude [/page:programs | /page:settings | /page:mice | /?]\r\n\r\n"
        u"/page: オプション ウィンドウをそのページ (使わないプログラム、設定、マウス) で開きます。ウィンドウ"
        u"が開いているときは、そのページに切り替えます。\r\n"
        u"/?: この説明を表示します。");
    // Giving the same page twice is still one argument too many.
    EXPECT_EQ(firstLine(refusalText(ja, readCommandLine(u"KivExclude /page:mice /page:mice"))),
              u"引数は一つまでです: \"/page:mice\" は余分です。");
}

}  // namespace
