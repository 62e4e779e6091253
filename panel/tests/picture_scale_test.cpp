#include "panel/picture_scale.h"

#include <gtest/gtest.h>

namespace kiv::panel {
namespace {

TEST(PictureScale, DrawnDpisAreTheirOwnSource) {
    for (unsigned dpi : kDrawnDpis) EXPECT_EQ(sourceDpiFor(dpi), dpi);
}

}  // namespace
}  // namespace kiv::panel
