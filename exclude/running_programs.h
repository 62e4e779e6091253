// The programs that KivExclude offers to add: those that show a window, one entry per program file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::exclude {

// One visible top-level window as the system lists it, with its process's program path.
struct ShownWindow {
    std::uint32_t processId = 0;
    std::u16string imagePath;  // empty when the process could not be named
    std::u16string title;
};

struct RunningProgram {
    std::u16string fileName;
    std::u16string imagePath;
    std::u16string title;  // the first titled window of the program
};

// One entry per program file (paths compared ignoring case), without the windows of the process ownProcessId
// and those whose program could not be named; sorted by file name ignoring case, then by path.
std::vector<RunningProgram> runningPrograms(const std::vector<ShownWindow>& windows,
                                            std::uint32_t ownProcessId);

}  // namespace kiv::exclude
