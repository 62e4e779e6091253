// The "Mice" value's data as anyone may write it: whatever it holds, reading it never goes past its end,
// keeps at most 256 ids, each an id of its forms and each once, and the ids read back the same through the
// written form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "common/device_match.h"
#include "common/listed_mice.h"

using namespace kiv::common;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(reinterpret_cast<const std::byte*>(data), size);
    const std::vector<std::string> ids = parseMiceValue(kMultiStringType, bytes);
    if (ids.size() > kMaxListedMice) std::abort();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!modelOfMouseId(ids[i])) std::abort();
        if (std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids[i]) !=
            ids.begin() + static_cast<std::ptrdiff_t>(i))
            std::abort();
        // The id of a device named by it is the id itself.
        const std::string name = "\\\\?\\HID#" + ids[i] + "#1";
        if (mouseIdOf(name) != ids[i] || !namesDevice(name, ids[i])) std::abort();
    }
    const std::u16string written = miceValueData(ids);
    const std::span writtenBytes(reinterpret_cast<const std::byte*>(written.data()), written.size() * 2);
    if (parseMiceValue(kMultiStringType, writtenBytes) != ids) std::abort();
    // Any text read as an interface name: the id found in it is one of the forms and names it.
    std::string name(reinterpret_cast<const char*>(data), size);
    if (const auto id = mouseIdOf(name)) {
        if (!modelOfMouseId(*id)) std::abort();
        upperCaseAscii(name);
        if (name.find(*id) == std::string::npos) std::abort();
    }
    return 0;
}
