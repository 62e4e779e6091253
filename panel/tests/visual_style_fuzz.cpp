// Any byte string given to the style parser either gives a whole style or a fault with a line and a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "panel/visual_style.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kiv::panel;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    StyleParseResult result = parseVisualStyle(text, kSmokeyQuartzKamri);
    if (result.style.has_value() == !result.error.reason.empty()) std::abort();
    if (result.style && result.style->name != kSmokeyQuartzKamri) std::abort();
    if (!result.style && (result.error.line < 0 || result.error.text().size() > 400)) std::abort();
    return 0;
}
