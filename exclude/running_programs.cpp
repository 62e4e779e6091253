/*
 * Folds the windows into one entry per program path: filters them, merges them in the order given
 * and sorts the entries at the end, so the title kept is that of the earliest titled window.
 */
#include "running_programs.h"

#include <algorithm>

#include "common/excluded_programs.h"

namespace kiv::exclude {

std::vector<RunningProgram> runningPrograms(const std::vector<ShownWindow>& windows,
                                            std::uint32_t ownProcessId) {
    std::vector<RunningProgram> programs;
    for (const auto& window : windows) {
        if (window.processId == ownProcessId || window.imagePath.empty()) continue;
        const std::u16string_view file = common::fileNameOf(window.imagePath);
        if (!common::isProgramFileName(file)) continue;
        const auto known = std::find_if(programs.begin(), programs.end(), [&](const RunningProgram& p) {
            return common::sameFileName(p.imagePath, window.imagePath);
        });
        // A program first seen through an untitled window keeps its entry and takes the title of a
        // later window; a title once set stays.
        if (known == programs.end())
            programs.push_back({std::u16string(file), window.imagePath, window.title});
        else if (known->title.empty())
            known->title = window.title;
    }
    std::stable_sort(programs.begin(), programs.end(), [](const RunningProgram& a, const RunningProgram& b) {
        if (const int order = common::compareFileNames(a.fileName, b.fileName)) return order < 0;
        return common::compareFileNames(a.imagePath, b.imagePath) < 0;
    });
    return programs;
}

}  // namespace kiv::exclude
