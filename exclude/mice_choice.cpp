/*
 * Builds the rows of the mice page from the attached devices and the stored ids, tracks which row
 * is lit while its mouse reports, and works out the list to store when a mouse is switched on or
 * off. mouseRows merges devices that share a mouse id, and rowOfDevice maps a device name back to
 * a row. Such an index fits just the rows it was computed from.
 */
#include "mice_choice.h"

#include <algorithm>
#include <cstdio>

#include "common/device_match.h"
#include "common/listed_mice.h"

namespace kiv::exclude {

namespace {

// The mask keeps the value to 16 bits, so exactly four digits are written: 0x46D becomes 046D.
std::u16string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return std::u16string(text, text + 4);
}

}  // namespace

std::vector<MouseRow> mouseRows(const std::vector<AttachedMouse>& attached,
                                const std::vector<std::string>& stored, const NumbersLabel& numbers) {
    std::vector<MouseRow> rows;
    for (const AttachedMouse& mouse : attached) {
        const auto id = common::mouseIdOf(mouse.interfaceName);
        if (!id) continue;
        const auto same =
            std::find_if(rows.begin(), rows.end(), [&](const MouseRow& r) { return r.id == *id; });
        if (same != rows.end()) {
            // A part of a composite mouse may carry the name where another part has none.
            if (same->label.empty() && !mouse.productName.empty()) same->label = mouse.productName;
            continue;
        }
        MouseRow row;
        row.id = *id;
        row.label = mouse.productName;
        row.builtIn = common::isBuiltInMouse(*id);
        row.chosen = row.builtIn || std::find(stored.begin(), stored.end(), *id) != stored.end();
        rows.push_back(std::move(row));
    }
    // Runs after the merge, because a later part may still bring a product name for a row without
    // one.
    for (MouseRow& row : rows) {
        if (!row.label.empty()) continue;
        const auto model = common::modelOfMouseId(row.id);
        row.label = std::u16string(numbers.vendorWord) + u" " + hex4(model ? model->vendorId : 0) + u", " +
                    std::u16string(numbers.productWord) + u" " + hex4(model ? model->productId : 0);
    }
    return rows;
}

std::optional<std::size_t> rowOfDevice(const std::vector<MouseRow>& rows, std::string_view interfaceName) {
    std::string name(interfaceName);
    common::upperCaseAscii(name);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (common::namesDevice(name, rows[i].id)) return i;
    return std::nullopt;
}

TouchedRow::Change TouchedRow::onReport(std::optional<std::size_t> row, Clock::time_point now) noexcept {
    // Renewed even when the row stays the same; otherwise onTimer would put out the row of a mouse
    // still in motion once kStill had passed.
    lastReport_ = now;
    if (row == lit_) return {};
    const Change change{lit_, row};
    lit_ = row;
    return change;
}

TouchedRow::Change TouchedRow::onTimer(Clock::time_point now) noexcept {
    if (!lit_ || now - lastReport_ < kStill) return {};
    const Change change{lit_, std::nullopt};
    lit_.reset();
    return change;
}

std::vector<std::string> withMouse(const std::vector<std::string>& stored, std::string_view id, bool on) {
    // Old copies go first, so a mouse turned on stands once, at the end: A, B with A on becomes B,
    // A. A built-in mouse is left out even when on, as mouseRows marks it chosen regardless of the
    // list.
    std::vector<std::string> list;
    for (const std::string& s : stored)
        if (s != id) list.push_back(s);
    if (on && !common::isBuiltInMouse(id)) list.emplace_back(id);
    return list;
}

}  // namespace kiv::exclude
