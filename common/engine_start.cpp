/*
 * Turns a command line and whether an instance was found into one action; the quit switch is
 * checked first.
 */
#include "engine_start.h"

namespace kiv::common {

bool isQuitSwitch(std::string_view commandLine) noexcept {
    return commandLine == "q" || commandLine == "/q";
}

StartAction startActionFor(std::string_view commandLine, bool instanceFound) noexcept {
    if (isQuitSwitch(commandLine)) return StartAction::QuitRunningInstance;
    return instanceFound ? StartAction::Exit : StartAction::Run;
}

}  // namespace kiv::common
