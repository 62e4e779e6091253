#include "panel/visual_style.h"

#include <gtest/gtest.h>

namespace kiv::panel {
namespace {

TEST(VisualStyle, RefusesAnEmptyText) {
    StyleParseResult result = parseVisualStyle("", kSmokeyQuartzKamri);
    EXPECT_FALSE(result.style);
}

}  // namespace
}  // namespace kiv::panel
