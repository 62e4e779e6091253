// The "Excluded" value as anyone may write it, edited by the options window: the window shows what the
// engine reads, an added name is read by the engine, a removed one is not, and every other string of the
// value stays, in its order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "common/excluded_programs.h"
#include "exclude/exclusion_list.h"

using namespace kiv::exclude;
using kiv::common::kMultiStringType;
using kiv::common::listedNameOf;
using kiv::common::parseExcludedValue;
using kiv::common::sameFileName;

namespace {

std::span<const std::byte> bytesOf(const std::u16string& data) {
    return {reinterpret_cast<const std::byte*>(data.data()), data.size() * 2};
}

// The strings of the data, split at every terminator, without the empty ones at the end.
std::vector<std::u16string> stringsOf(std::span<const std::byte> bytes) {
    std::vector<std::u16string> strings(1);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(std::to_integer<unsigned>(bytes[i]) |
                                                (std::to_integer<unsigned>(bytes[i + 1]) << 8));
        if (unit == 0)
            strings.emplace_back();
        else
            strings.back().push_back(unit);
    }
    while (!strings.empty() && strings.back().empty()) strings.pop_back();
    return strings;
}

bool engineReads(const std::u16string& data, std::u16string_view name) {
    for (const auto& read : parseExcludedValue(kMultiStringType, bytesOf(data)))
        if (sameFileName(read, name)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(reinterpret_cast<const std::byte*>(data), size);
    const ExclusionList stored = ExclusionList::fromValue(kMultiStringType, bytes);
    if (stored.names() != parseExcludedValue(kMultiStringType, bytes)) std::abort();
    const std::vector<std::u16string> before = stringsOf(bytes);

    ExclusionList added = stored;
    if (added.add(u"C:\\Apps\\new.exe") == AddResult::Added) {
        const std::u16string written = added.valueData();
        if (!engineReads(written, u"new.exe")) std::abort();
        std::vector<std::u16string> after = stringsOf(bytesOf(written));
        bool found = false;
        for (auto at = after.begin(); at != after.end(); ++at)
            if (*at == u"new.exe") {
                after.erase(at);
                found = true;
                break;
            }
        if (!found || after != before) std::abort();
    }

    if (stored.names().empty()) return 0;
    const std::u16string name = stored.names().front();
    ExclusionList removed = stored;
    if (!removed.remove(name)) std::abort();
    const std::u16string written = removed.valueData();
    if (engineReads(written, name)) std::abort();
    // What is left is the value less some strings the engine read as that name.
    const std::vector<std::u16string> after = stringsOf(bytesOf(written));
    std::size_t kept = 0;
    for (const auto& string : before) {
        if (kept < after.size() && after[kept] == string) {
            ++kept;
            continue;
        }
        const auto listed = listedNameOf(string);
        if (!listed || !sameFileName(*listed, name)) std::abort();
    }
    if (kept != after.size()) std::abort();
    return 0;
}
