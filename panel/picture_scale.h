// Pictures at any DPI: which of the drawn sizes to start from, and the resampling that gets the rest.
// Pixels are 32-bit premultiplied BGRA words (blue in the low byte), rows top-down, no padding.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kiv::panel {

inline constexpr unsigned kDesignDpi = 96;

// The DPIs every picture is drawn for: 1x, 1.5x and 2x of the design.
inline constexpr unsigned kDrawnDpis[] = {96, 144, 192};

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A design length (96 DPI) at dpi, rounded to the nearest pixel; never below 1 for a positive length.
int scaleToDpi(int designLength, unsigned dpi);
PixelSize scaleToDpi(PixelSize designSize, unsigned dpi);

// The drawn DPI to start from for dpi: the same one when drawn, else the nearest larger one (scaled down
// keeps detail), or the largest when dpi is beyond every drawn size.
unsigned sourceDpiFor(unsigned dpi);

struct PixelImage {
    PixelSize size;
    std::vector<std::uint32_t> pixels;  // size.width * size.height words
};

// Resamples a premultiplied image to size: area averaging where it shrinks (each target pixel is the mean
// of the source area it covers), linear interpolation between pixel centres where it grows. The two axes
// are independent. An empty source or target gives an empty image of the target size.
PixelImage resamplePremultiplied(std::span<const std::uint32_t> pixels, PixelSize from, PixelSize to);

}  // namespace kiv::panel
