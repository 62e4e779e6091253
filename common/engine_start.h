// What a start of either engine program does, from its command line and whether an instance of that engine
// already runs (each engine looks for its own window: same class, its own title).
#pragma once

#include <string_view>

namespace kiv::common {

enum class StartAction {
    QuitRunningInstance,  // post the quit message to the running instance (to nothing when none runs) and end
    Exit,                 // one engine per logon: end at once
    Run,                  // become the engine
};

// The whole text after the program name, compared exactly: "q" and "/q" only.
bool isQuitSwitch(std::string_view commandLine) noexcept;

StartAction startActionFor(std::string_view commandLine, bool instanceFound) noexcept;

}  // namespace kiv::common
