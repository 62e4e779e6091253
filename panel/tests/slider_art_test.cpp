#include "panel/slider_art.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kiv::panel {
namespace {

std::uint32_t at(const PixelImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y * image.size.width + x)];
}
unsigned alphaOf(std::uint32_t p) {
    return p >> 24;
}
Colour colourOf(std::uint32_t p) {
    return {static_cast<std::uint8_t>((p >> 16) & 0xFF), static_cast<std::uint8_t>((p >> 8) & 0xFF),
            static_cast<std::uint8_t>(p & 0xFF)};
}

TEST(SliderArt, ThumbColourFollowsTheState) {
    VisualStyle style;
    style.sliderThumb = {1, 0, 0};
    style.sliderThumbHot = {2, 0, 0};
    style.sliderThumbPressed = {3, 0, 0};
    style.sliderThumbDisabled = {4, 0, 0};
    EXPECT_EQ(thumbColour(style, ThumbState::Normal), (Colour{1, 0, 0}));
    EXPECT_EQ(thumbColour(style, ThumbState::Hot), (Colour{2, 0, 0}));
    EXPECT_EQ(thumbColour(style, ThumbState::Pressed), (Colour{3, 0, 0}));
    EXPECT_EQ(thumbColour(style, ThumbState::Disabled), (Colour{4, 0, 0}));
}

TEST(SliderArt, ThumbIsAPentagonPointingUpWithItsEdge) {
    const Colour fill{200, 100, 50}, edge{10, 20, 30};
    PixelImage thumb = drawSliderThumb({11, 21}, fill, edge, 96);
    ASSERT_EQ(thumb.size, (PixelSize{11, 21}));
    // The upper corners are cut away; the point and the whole foot are there.
    EXPECT_EQ(alphaOf(at(thumb, 0, 0)), 0u);
    EXPECT_EQ(alphaOf(at(thumb, 10, 0)), 0u);
    EXPECT_GT(alphaOf(at(thumb, 5, 1)), 0u);
    EXPECT_EQ(alphaOf(at(thumb, 0, 20)), 255u);
    EXPECT_EQ(alphaOf(at(thumb, 10, 20)), 255u);
    // The outline is the edge colour, the middle is the fill (the middle row is the colour itself).
    EXPECT_EQ(colourOf(at(thumb, 0, 15)), edge);
    EXPECT_EQ(colourOf(at(thumb, 5, 10)), fill);
}

TEST(SliderArt, OutlineGrowsWithTheDpi) {
    const Colour fill{200, 100, 50}, edge{10, 20, 30};
    PixelImage small = drawSliderThumb({16, 32}, fill, edge, 96);
    PixelImage large = drawSliderThumb({16, 32}, fill, edge, 192);
    EXPECT_NE(colourOf(at(small, 1, 20)), edge);
    EXPECT_EQ(colourOf(at(large, 1, 20)), edge);
}

TEST(SliderArt, ChannelHasRoundEnds) {
    PixelImage channel = drawSliderChannel({40, 6}, {30, 30, 30}, {90, 90, 90}, 96);
    EXPECT_LT(alphaOf(at(channel, 0, 0)), 128u);
    EXPECT_EQ(alphaOf(at(channel, 20, 0)), 255u);
    EXPECT_EQ(alphaOf(at(channel, 20, 3)), 255u);
    EXPECT_EQ(colourOf(at(channel, 20, 0)), (Colour{90, 90, 90}));
}

TEST(SliderArt, TicksStandUnderTheThumbCentreAtEveryPosition) {
    // A channel from 8 to 172 with an 11-pixel thumb, range 0..7: the thumb's left runs 8..161.
    EXPECT_EQ(sliderTickX(8, 172, 11, 0, 7, 0), 13);
    EXPECT_EQ(sliderTickX(8, 172, 11, 0, 7, 7), 166);
    EXPECT_EQ(sliderTickX(8, 172, 11, 0, 7, 3), 13 + 153 * 3 / 7);
    // Outside the range: at the ends. An empty range: the first place.
    EXPECT_EQ(sliderTickX(8, 172, 11, 0, 7, -4), 13);
    EXPECT_EQ(sliderTickX(8, 172, 11, 0, 7, 12), 166);
    EXPECT_EQ(sliderTickX(8, 172, 11, 5, 5, 5), 13);
    // Extreme ranges do not overflow.
    EXPECT_EQ(sliderTickX(0, 101, 1, -2147483647 - 1, 2147483647, 2147483647), 100);
}

}  // namespace
}  // namespace kiv::panel
