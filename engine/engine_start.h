// What a start of the engine program does, from its command line and whether an instance already runs.
#pragma once

#include <string_view>

namespace kiv::engine {

enum class StartAction {
    QuitRunningInstance,  // post the quit message to the running instance (to nothing when none runs) and end
    Exit,                 // one engine per logon: end at once
    Run,                  // become the engine
};

// The whole text after the program name, compared exactly: "q" and "/q" only.
bool isQuitSwitch(std::string_view commandLine) noexcept;

StartAction startActionFor(std::string_view commandLine, bool instanceFound) noexcept;

}  // namespace kiv::engine
