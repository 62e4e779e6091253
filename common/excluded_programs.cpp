#include "excluded_programs.h"

#include <algorithm>
#include <utility>

namespace kiv::common {

namespace {

// The upper-case form of one UTF-16 unit, by simple case mapping. Characters outside these ranges compare as
// they are.
constexpr char16_t upperOf(char16_t c) noexcept {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    // Latin-1: à to þ, except the division sign; ÿ becomes Ÿ.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    // Latin Extended-A: pairs of capital and small letter, the capital first (on the even code up to ķ and
    // from Ŋ to ŷ, on the odd code from Ĺ to ň and from Ź to ž). ı, ĸ and ſ have no pair of their own.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c % 2 == 1 && c != 0x131) ? static_cast<char16_t>(c - 1) : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 0 ? static_cast<char16_t>(c - 1) : c;
    // Greek α to ω (final ς stays), Cyrillic а to я and ѐ to џ, full-width ａ to ｚ.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);
    return c;
}

constexpr bool isBlank(char16_t c) noexcept {
    return c == u' ' || c == u'\t';
}

std::u16string_view trimmed(std::u16string_view s) noexcept {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

bool isProgramFileName(std::u16string_view name) noexcept {
    if (name.empty() || name.size() > kMaxProgramNameChars) return false;
    if (name == u"." || name == u"..") return false;
    return std::none_of(name.begin(), name.end(), [](char16_t c) {
        return c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
               c == u'<' || c == u'>' || c == u'|';
    });
}

bool sameFileName(std::u16string_view a, std::u16string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return upperOf(x) == upperOf(y);
           });
}

int compareFileNames(std::u16string_view a, std::u16string_view b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = upperOf(a[i]), y = upperOf(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::optional<std::u16string_view> listedNameOf(std::u16string_view string) noexcept {
    if (string.size() > kMaxProgramNameChars) return std::nullopt;
    const std::u16string_view name = trimmed(string);
    if (!isProgramFileName(name)) return std::nullopt;
    return name;
}

std::u16string_view fileNameOf(std::u16string_view path) noexcept {
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::vector<std::u16string> parseExcludedValue(std::uint32_t type, std::span<const std::byte> data) {
    std::vector<std::u16string> names;
    if (type != kMultiStringType) return names;
    forEachMultiString(data, kMaxExcludedPrograms, kMaxProgramNameChars, [&](std::u16string_view text) {
        if (const auto listed = listedNameOf(text)) names.emplace_back(*listed);
    });
    return names;
}

std::u16string excludedValueData(const std::vector<std::u16string>& names) {
    return multiStringData(names);
}

void ExcludedPrograms::replace(std::vector<std::u16string> names) noexcept {
    const bool empty = names.empty();
    {
        const std::lock_guard lock(mutex_);
        std::swap(names_, names);
        empty_.store(empty, std::memory_order_release);
    }
    // The old list is freed here, outside the lock.
}

bool ExcludedPrograms::excludes(std::u16string_view imagePath) const noexcept {
    const std::u16string_view file = fileNameOf(imagePath);
    const std::lock_guard lock(mutex_);
    return std::any_of(names_.begin(), names_.end(),
                       [&](const std::u16string& name) { return sameFileName(name, file); });
}

std::vector<std::u16string> ExcludedPrograms::names() const {
    const std::lock_guard lock(mutex_);
    return names_;
}

}  // namespace kiv::common
