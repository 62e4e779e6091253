/*
 * Recognises mouse ids with one shared parser, idAt, which matches a tag, the vendor digits, a
 * second tag and four product digits at the start of a text. modelOfMouseId accepts a match only
 * when it covers the whole text, while mouseIdOf tries the forms at each "VID" inside a longer
 * name. The parser knows capitals only, so mouseIdOf and parseMiceValue raise the letters before
 * they call it.
 */
#include "listed_mice.h"

#include <algorithm>

namespace kiv::common {

namespace {

constexpr bool isHexDigit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

constexpr char upperOf(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The value of count hexadecimal digits (upper case) at text's start; nothing when they are not all there.
std::optional<std::uint32_t> hexAt(std::string_view text, std::size_t count) noexcept {
    if (text.size() < count) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[i];
        if (!isHexDigit(c)) return std::nullopt;
        // ASCII digits sort below the letters, so the test against '9' tells the two apart. "C077"
        // runs through 12, 192 and 3079 to 49271. Eight digits, the longest count asked for, just
        // fit 32 bits.
        value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return value;
}

// The two "VID&" forms cannot be confused: after six digits of an eight-digit vendor comes another
// digit, not "_PID&", so the shorter form fails.
struct IdForm {
    std::string_view vendorTag;
    std::size_t vendorDigits;
    std::string_view productTag;
};
// USB, Bluetooth HID, Bluetooth LE.
constexpr IdForm kIdForms[] = {{"VID_", 4, "&PID_"}, {"VID&", 8, "_PID&"}, {"VID&", 6, "_PID&"}};
constexpr std::size_t kProductDigits = 4;

// The length of the id of form at text's start and its model; nothing when text does not start with one.
std::optional<std::pair<std::size_t, MouseModel>> idAt(std::string_view text, const IdForm& form) noexcept {
    if (!text.starts_with(form.vendorTag)) return std::nullopt;
    std::size_t at = form.vendorTag.size();
    const auto vendor = hexAt(text.substr(at), form.vendorDigits);
    if (!vendor) return std::nullopt;
    at += form.vendorDigits;
    if (!text.substr(at).starts_with(form.productTag)) return std::nullopt;
    at += form.productTag.size();
    const auto product = hexAt(text.substr(at), kProductDigits);
    if (!product) return std::nullopt;
    at += kProductDigits;
    // A fifth digit would make it another, longer number.
    if (at < text.size() && isHexDigit(text[at])) return std::nullopt;
    // "VID&0002046D_PID&B023" reads the vendor as 0x0002046D; the mask keeps 0x046D, and the
    // length returned is 21.
    return std::pair{
        at, MouseModel{static_cast<std::uint16_t>(*vendor & 0xFFFF), static_cast<std::uint16_t>(*product)}};
}

constexpr bool isBlank(char16_t c) noexcept {
    return c == u' ' || c == u'\t';
}

}  // namespace

std::optional<MouseModel> modelOfMouseId(std::string_view id) noexcept {
    for (const IdForm& form : kIdForms)
        if (const auto found = idAt(id, form); found && found->first == id.size()) return found->second;
    return std::nullopt;
}

std::optional<std::string> mouseIdOf(std::string_view interfaceName) {
    std::string upper(interfaceName);
    std::transform(upper.begin(), upper.end(), upper.begin(), upperOf);
    const std::string_view name = upper;
    // A "VID" that starts no id is passed over, and the search resumes one character later.
    for (std::size_t at = name.find("VID"); at != std::string_view::npos; at = name.find("VID", at + 1))
        for (const IdForm& form : kIdForms)
            if (const auto found = idAt(name.substr(at), form))
                return std::string(name.substr(at, found->first));
    return std::nullopt;
}

bool isBuiltInMouse(std::string_view id) noexcept {
    return std::find(kBuiltInMice.begin(), kBuiltInMice.end(), id) != kBuiltInMice.end();
}

std::vector<std::string> parseMiceValue(std::uint32_t type, std::span<const std::byte> data) {
    std::vector<std::string> ids;
    if (type != kMultiStringType) return ids;
    forEachMultiString(data, kMaxListedMice, kMaxMouseIdChars, [&](std::u16string_view text) {
        while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
        while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
        std::string id;
        for (char16_t c : text) {
            // This leaves only the lambda: the string is dropped and the reading goes on with the
            // next one.
            if (c >= 0x80) return;  // an id is ASCII
            id.push_back(upperOf(static_cast<char>(c)));
        }
        // Capitals come first, so two spellings of one id that differ only in case count as
        // duplicates; the earlier one keeps its place.
        if (!modelOfMouseId(id) || std::find(ids.begin(), ids.end(), id) != ids.end()) return;
        ids.push_back(std::move(id));
    });
    return ids;
}

std::u16string miceValueData(const std::vector<std::string>& ids) {
    return multiStringData(ids);
}

}  // namespace kiv::common
