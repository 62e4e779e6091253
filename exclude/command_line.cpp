/*
 * Splits the command line into arguments, checks the first against the usage and page switches,
 * and words the message box for a line that is refused. readCommandLine starts from a default
 * result, open with no page, and finding it still in that state afterwards is what marks the
 * argument as unknown. refusalText then expects a result whose action is refuse.
 */
#include "exclude/command_line.h"

#include <array>
#include <utility>
#include <vector>

namespace kiv::exclude {

namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Folds ASCII letters only, which is enough for the switches and keeps the match independent of
// the user's locale.
char16_t lowered(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool sameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i])) return false;
    return true;
}

// The arguments after the program's name.
std::vector<std::u16string> argumentsOf(std::u16string_view line) {
    std::size_t i = 0;
    if (!line.empty() && line[0] == u'"') {
        // Without a closing quote the name takes the whole line, and no arguments follow.
        const std::size_t close = line.find(u'"', 1);
        i = close == std::u16string_view::npos ? line.size() : close + 1;
    }
    while (i < line.size() && !isBlank(line[i])) ++i;
    std::vector<std::u16string> arguments;
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) return arguments;
        std::u16string argument;
        bool quoted = false;
        // A quote toggles anywhere in an argument, so /page:"mice" reads as /page:mice; an
        // unclosed one runs to the end of the line. A bare pair of quotes still gives an argument,
        // an empty one, which is refused as unknown.
        for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
            if (line[i] == u'"')
                quoted = !quoted;
            else
                argument += line[i];
        }
        arguments.push_back(std::move(argument));
    }
}

constexpr std::u16string_view kPageSwitch = u"/page:";
constexpr std::array<std::pair<std::u16string_view, Page>, 3> kPageNames{{
    {u"programs", Page::programs},
    {u"settings", Page::settings},
    {u"mice", Page::mice},
}};

}  // namespace

CommandLine readCommandLine(std::u16string_view commandLine) {
    const std::vector<std::u16string> arguments = argumentsOf(commandLine);
    CommandLine read;
    if (arguments.empty()) return read;
    const std::u16string_view argument = arguments.front();
    if (sameIgnoringCase(argument, u"/?") || sameIgnoringCase(argument, u"/help")) {
        read.action = CommandLine::Action::usage;
    } else if (argument.size() > kPageSwitch.size() &&
               sameIgnoringCase(argument.substr(0, kPageSwitch.size()), kPageSwitch)) {
        const std::u16string_view name = argument.substr(kPageSwitch.size());
        for (const auto& [pageName, page] : kPageNames)
            if (sameIgnoringCase(name, pageName)) read.page = page;
    }
    // Reached with a switch that matched nothing, a page name not in the table, or /page: with no
    // name behind it.
    if (read.action == CommandLine::Action::open && !read.page) {
        read.action = CommandLine::Action::refuse;
        read.refused = argument;
    } else if (arguments.size() > 1) {
        // Drops a page or usage already read: for /page:mice /? the result holds no page and
        // refuses /?.
        read = {};
        read.action = CommandLine::Action::refuse;
        read.refusal = CommandLine::Refusal::oneTooMany;
        read.refused = arguments[1];
    }
    return read;
}

std::u16string refusalText(const ExcludeTexts& texts, const CommandLine& refused) {
    const bool unknown = refused.refusal == CommandLine::Refusal::unknown;
    std::u16string text(unknown ? texts.unknownArgument : texts.extraArgument);
    text += u'"';
    text += refused.refused;
    text += u'"';
    text += unknown ? texts.unknownArgumentEnd : texts.extraArgumentEnd;
    text += u"\r\n\r\n";
    text += texts.usage;
    return text;
}

}  // namespace kiv::exclude
