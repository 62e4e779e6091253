/*
 * Checks the steps that fit a picture to a dpi: scaling the design size, choosing which drawn size
 * to start from, and resampling the premultiplied pixels. Shrinking is expected to average areas
 * and growing to interpolate between pixel centres, so the two have separate tests with small rows
 * that can be worked out by hand.
 */
#include "panel/picture_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kiv::panel {
namespace {

// Blue sits in the lowest byte and alpha in the highest. The parts are not masked, so each must
// stay within 0..255 or it spills into its neighbour.
std::uint32_t bgra(unsigned b, unsigned g, unsigned r, unsigned a) {
    return b | g << 8 | r << 16 | a << 24;
}
unsigned alphaOf(std::uint32_t p) {
    return p >> 24;
}
unsigned redOf(std::uint32_t p) {
    return (p >> 16) & 0xFF;
}

// 389 at 144 dpi is 583.5 and becomes 584; at 120 dpi it is 486.25 and becomes 486. A negative
// length gives 0, so no size turns negative.
TEST(PictureScale, DesignLengthsScaleAndRoundToTheNearestPixel) {
    struct Case {
        int length;
        unsigned dpi;
        int want;
    };
    for (auto [length, dpi, want] :
         {Case{389, 96, 389}, Case{389, 144, 584}, Case{389, 192, 778}, Case{389, 120, 486},
          Case{27, 120, 34}, Case{395, 144, 593}, Case{313, 144, 470}, Case{1, 48, 1}, Case{1, 72, 1},
          Case{0, 144, 0}, Case{-5, 144, 0}}) {
        EXPECT_EQ(scaleToDpi(length, dpi), want) << length << " at " << dpi;
    }
    EXPECT_EQ(scaleToDpi(PixelSize{175, 40}, 168), (PixelSize{306, 70}));
}

// One step above a drawn size already takes the next, as 97 takes 144, so the picture is shrunk
// rather than enlarged. Only above 192 is there nothing larger to take.
TEST(PictureScale, PicksTheDrawnSizeOrTheNearestLargerOne) {
    struct Case {
        unsigned dpi;
        unsigned want;
    };
    for (auto [dpi, want] :
         {Case{96, 96}, Case{144, 144}, Case{192, 192}, Case{72, 96}, Case{0, 96}, Case{97, 144},
          Case{120, 144}, Case{143, 144}, Case{145, 192}, Case{168, 192}, Case{240, 192}, Case{480, 192}}) {
        EXPECT_EQ(sourceDpiFor(dpi), want) << dpi;
    }
}

TEST(PictureScale, TheSameSizeKeepsEveryPixel) {
    std::vector<std::uint32_t> pixels{bgra(1, 2, 3, 4),       bgra(10, 20, 30, 40), bgra(0, 0, 0, 0),
                                      bgra(255, 128, 7, 255), bgra(5, 5, 5, 5),     bgra(9, 8, 7, 200)};
    PixelImage out = resamplePremultiplied(pixels, {3, 2}, {3, 2});
    EXPECT_EQ(out.pixels, pixels);
}

TEST(PictureScale, ShrinkingAveragesTheCoveredArea) {
    // 4 x 1 to 2 x 1: each target pixel is the mean of two; to 3 x 1, the middle one takes two halves.
    std::vector<std::uint32_t> row{bgra(0, 0, 200, 200), bgra(0, 0, 100, 100), bgra(0, 0, 0, 0),
                                   bgra(0, 0, 255, 255)};
    PixelImage half = resamplePremultiplied(row, {4, 1}, {2, 1});
    // The second pair, 0 and 255, averages 127.5 and rounds up to 128.
    EXPECT_EQ(half.pixels, (std::vector<std::uint32_t>{bgra(0, 0, 150, 150), bgra(0, 0, 128, 128)}));
    PixelImage third = resamplePremultiplied(row, {4, 1}, {3, 1});
    ASSERT_EQ(third.pixels.size(), 3u);
    // Target 1 covers source [1.333, 2.667): two thirds of pixel 1 and two thirds of pixel 2, halved.
    EXPECT_EQ(redOf(third.pixels[1]), 50u);
}

TEST(PictureScale, TransparentPartsStayTransparentAndOpaquePartsOpaque) {
    // A 2x picture with an opaque left half and a transparent right half, shrunk to 1.25x.
    const PixelSize from{40, 20};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(from.width * from.height));
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < from.width; ++x)
            pixels[static_cast<std::size_t>(y * from.width + x)] = x < 20 ? bgra(40, 50, 60, 255) : 0;
    // Each target pixel spans 1.6 source pixels, so column 12 covers 19.2 to 20.8 and mixes both
    // halves. That is the blended edge the loop below is about.
    PixelImage out = resamplePremultiplied(pixels, from, {25, 13});
    ASSERT_EQ(out.size, (PixelSize{25, 13}));
    EXPECT_EQ(out.pixels[0], bgra(40, 50, 60, 255));
    EXPECT_EQ(out.pixels[24], 0u);
    EXPECT_EQ(out.pixels[12 * 25 + 24], 0u);
    for (std::uint32_t p : out.pixels) {
        // Premultiplied: no colour above its alpha, even where the edge was blended.
        EXPECT_LE(redOf(p), alphaOf(p));
        EXPECT_LE(p & 0xFF, alphaOf(p));
    }
}

TEST(PictureScale, GrowingInterpolatesBetweenPixelCentres) {
    std::vector<std::uint32_t> row{bgra(0, 0, 0, 0), bgra(0, 0, 200, 200)};
    // A target centre x lies at (x + 0.5) / 2 - 0.5 in the source: -0.25, 0.25, 0.75 and 1.25. The
    // outer two fall beyond the source's centres and take the end pixels.
    PixelImage out = resamplePremultiplied(row, {2, 1}, {4, 1});
    ASSERT_EQ(out.pixels.size(), 4u);
    EXPECT_EQ(out.pixels[0], 0u);             // clamped to the first centre
    EXPECT_EQ(alphaOf(out.pixels[1]), 50u);   // a quarter of the way
    EXPECT_EQ(alphaOf(out.pixels[2]), 150u);  // three quarters
    EXPECT_EQ(out.pixels[3], bgra(0, 0, 200, 200));
}

// Two pixels cannot fill a 2 x 2 source, so the result is fully transparent but keeps the asked
// size. A target without width has no pixels at all.
TEST(PictureScale, EmptyOrShortSourcesGiveAnEmptyPictureOfTheAskedSize) {
    std::vector<std::uint32_t> two{1, 2};
    PixelImage shortSource = resamplePremultiplied(two, {2, 2}, {3, 3});
    EXPECT_EQ(shortSource.size, (PixelSize{3, 3}));
    EXPECT_EQ(shortSource.pixels, std::vector<std::uint32_t>(9, 0));
    EXPECT_TRUE(resamplePremultiplied(two, {2, 1}, {0, 5}).pixels.empty());
    EXPECT_EQ(resamplePremultiplied({}, {0, 0}, {1, 1}).pixels, std::vector<std::uint32_t>{0});
}

}  // namespace
}  // namespace kiv::panel
