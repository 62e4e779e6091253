// The "Excluded" value's data as anyone may write it: whatever it holds, reading it never goes past its end,
// keeps at most 256 names, each a file name, and the names read back the same through the written form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "common/excluded_programs.h"

using namespace kiv::common;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(reinterpret_cast<const std::byte*>(data), size);
    const std::vector<std::u16string> names = parseExcludedValue(kMultiStringType, bytes);
    if (names.size() > kMaxExcludedPrograms) std::abort();
    for (const auto& name : names)
        if (!isProgramFileName(name)) std::abort();
    const std::u16string written = excludedValueData(names);
    const std::span writtenBytes(reinterpret_cast<const std::byte*>(written.data()), written.size() * 2);
    if (parseExcludedValue(kMultiStringType, writtenBytes) != names) std::abort();
    ExcludedPrograms list;
    list.replace(names);
    for (const auto& name : names)
        if (!list.excludes(u"C:\\Programs\\" + name)) std::abort();
    return 0;
}
