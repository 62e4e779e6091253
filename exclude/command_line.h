// KivExclude's command line: the page its window opens on ("/page:mice"), the usage ("/?"), or an argument
// it refuses, with the text of the box that says so.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "exclude/exclude_texts.h"

namespace kiv::exclude {

// The options window's pages, in the order of their tabs: the value is the tab's index.
enum class Page : std::size_t { programs = 0, settings = 1, mice = 2 };

struct CommandLine {
    enum class Action { open, usage, refuse };
    enum class Refusal { unknown, oneTooMany };
    Action action = Action::open;
    // open: the page to show; none leaves the window on its first page (a running one where it is).
    std::optional<Page> page;
    // refuse: why, and the argument as given (without its quotes).
    Refusal refusal = Refusal::unknown;
    std::u16string refused;

    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// Reads the whole command line as the system hands it over, the program's own name first (quoted or not).
// Arguments are separated by blanks or tabs; a pair of double quotes keeps blanks in one and is dropped.
// Switches ignore the case of their letters. One argument at most.
CommandLine readCommandLine(std::u16string_view commandLine);

// The message of the box that refuses the command line: the reason, then the usage.
std::u16string refusalText(const ExcludeTexts& texts, const CommandLine& refused);

}  // namespace kiv::exclude
