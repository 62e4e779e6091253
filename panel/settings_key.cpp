/*
 * Gives the form scoped access to the settings key and turns failed reads and writes into
 * RegistryError. The outermost KeyOperation opens the key and sets a flag shared with its caller;
 * nested ones see the flag and leave the closing to the outermost.
 */
#include "panel/settings_key.h"

namespace kiv::panel {

namespace {

std::string narrow(const std::wstring& text) {
    std::string result;
    result.reserve(text.size());
    // Characters beyond ASCII become '?' for what(); text() keeps the full wording.
    for (wchar_t c : text) result.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return result;
}

std::wstring quoted(std::wstring_view before, std::wstring_view name) {
    std::wstring text(before);
    text += L'\'';
    text += name;
    text += L'\'';
    return text;
}

}  // namespace

// The base is initialised before text_, so narrow reads the text before it is moved away.
RegistryError::RegistryError(std::wstring text) : std::runtime_error(narrow(text)), text_(std::move(text)) {}

std::wstring getDataFailedText(std::wstring_view name) {
    return quoted(L"Failed to get data for ", name);
}

std::wstring invalidTypeText(std::wstring_view name) {
    return quoted(L"Invalid data type for ", name);
}

std::wstring setDataFailedText(std::wstring_view name) {
    return quoted(L"Failed to set data for ", name);
}

KeyOperation::KeyOperation(SettingsKey& key, bool& keyOpen) : key_(key), keyOpen_(keyOpen) {
    if (keyOpen_) return;
    keyOpen_ = key_.open();
    // A failed open leaves both flags false, so the destructor does nothing and the next operation
    // tries again.
    owner_ = keyOpen_;
}

KeyOperation::~KeyOperation() {
    if (!owner_) return;
    key_.close();
    keyOpen_ = false;
}

bool KeyOperation::exists(std::wstring_view name) {
    return key_.valueExists(name);
}

std::int32_t KeyOperation::read(std::wstring_view name) {
    const IntegerRead got = key_.readInteger(name);
    switch (got.status) {
        case ReadStatus::ok:
            // The bits are kept: a stored 0xFFFFFFFF reads as -1.
            return static_cast<std::int32_t>(got.value);
        case ReadStatus::wrongType:
            throw RegistryError(invalidTypeText(name));
        case ReadStatus::missing:
            break;
    }
    throw RegistryError(getDataFailedText(name));
}

void KeyOperation::write(std::wstring_view name, std::uint32_t value) {
    if (!key_.writeInteger(name, value)) throw RegistryError(setDataFailedText(name));
}

}  // namespace kiv::panel
