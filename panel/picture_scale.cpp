/*
 * Converts design lengths to a DPI, picks the drawn picture size to start from, and resamples
 * premultiplied pixels. Resampling computes the weights for each axis once, then runs a horizontal
 * pass into a float buffer and a vertical pass out of it. Keeping floats between the passes means
 * that channels are rounded just once, when the final pixel is packed.
 */
#include "panel/picture_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace kiv::panel {

namespace {

// The source pixels that make one target pixel along one axis, with their weights (summing to 1).
struct Footprint {
    int first = 0;
    std::vector<float> weights;
};

// Both lengths must be positive, since the step divides by the target length;
// resamplePremultiplied checks this before calling.
std::vector<Footprint> footprints(int from, int to) {
    std::vector<Footprint> out(static_cast<std::size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        Footprint& f = out[static_cast<std::size_t>(i)];
        if (from > to) {
            // Shrinking: the mean over [i * step, (i + 1) * step), partial pixels weighted by their share.
            const double begin = i * step;
            const double end = (i + 1) * step;
            f.first = static_cast<int>(std::floor(begin));
            // For 3 to 2 pixels the step is 1.5: target 0 covers [0, 1.5) with weights 2/3 and 1/3
            // on sources 0 and 1, target 1 covers [1.5, 3) with 1/3 and 2/3 on sources 1 and 2.
            // The cap at from - 1 keeps a rounding error in the end from reaching past the source.
            const int last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
            for (int s = f.first; s <= last; ++s) {
                double overlap = std::min<double>(end, s + 1) - std::max<double>(begin, s);
                f.weights.push_back(static_cast<float>(overlap / step));
            }
        } else {
            // Growing (or the same size): linear between the centres of the two nearest source pixels.
            const double centre = std::clamp((i + 0.5) * step - 0.5, 0.0, static_cast<double>(from - 1));
            // For 2 to 4 pixels the centres are -0.25, 0.25, 0.75 and 1.25, and the clamp makes
            // them 0, 0.25, 0.75 and 1. The outer targets therefore copy the edge pixels, and
            // target 1 mixes 0.75 of source 0 with 0.25 of source 1.
            f.first = static_cast<int>(std::floor(centre));
            const double t = centre - f.first;
            f.weights.push_back(static_cast<float>(1.0 - t));
            // The second neighbour is left out when it has no weight or lies past the end, so the
            // passes can index without a check. At equal sizes t is 0 and every pixel is a plain
            // copy.
            if (f.first + 1 < from && t > 0) f.weights.push_back(static_cast<float>(t));
        }
    }
    return out;
}

using Pixel = std::array<float, 4>;

Pixel unpack(std::uint32_t word) {
    return {static_cast<float>(word & 0xFF), static_cast<float>((word >> 8) & 0xFF),
            static_cast<float>((word >> 16) & 0xFF), static_cast<float>(word >> 24)};
}

// Alpha is rounded first because its rounded value is the upper limit for the three colours.
std::uint32_t pack(const Pixel& p) {
    auto channel = [](float v, float limit) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, std::lround(limit)));
    };
    // Rounding can lift a colour a hair above its alpha; premultiplied pixels never go there.
    std::uint32_t alpha = channel(p[3], 255.0f);
    auto limit = static_cast<float>(alpha);
    return channel(p[0], limit) | channel(p[1], limit) << 8 | channel(p[2], limit) << 16 | alpha << 24;
}

}  // namespace

int scaleToDpi(int designLength, unsigned dpi) {
    if (designLength <= 0) return 0;
    // Adding half the divisor rounds to nearest: 5 at 144 DPI is (720 + 48) / 96 = 8.
    long long scaled = (static_cast<long long>(designLength) * dpi + kDesignDpi / 2) / kDesignDpi;
    // The lower bound keeps thin lines visible at a small DPI, and the upper one keeps the result
    // within an int.
    return static_cast<int>(std::clamp<long long>(scaled, 1, 1 << 20));
}

PixelSize scaleToDpi(PixelSize designSize, unsigned dpi) {
    return {scaleToDpi(designSize.width, dpi), scaleToDpi(designSize.height, dpi)};
}

unsigned sourceDpiFor(unsigned dpi) {
    // The first match wins, so kDrawnDpis must stay in ascending order: 120 picks 144, and 240
    // falls through to 192.
    for (unsigned drawn : kDrawnDpis)
        if (drawn >= dpi) return drawn;
    return std::end(kDrawnDpis)[-1];
}

PixelImage resamplePremultiplied(std::span<const std::uint32_t> pixels, PixelSize from, PixelSize to) {
    PixelImage out{to, {}};
    if (to.width <= 0 || to.height <= 0) return out;
    // Zero is fully transparent, which is what the caller gets if the source is empty or has fewer
    // pixels than its size claims.
    out.pixels.assign(static_cast<std::size_t>(to.width) * to.height, 0);
    if (from.width <= 0 || from.height <= 0 ||
        pixels.size() < static_cast<std::size_t>(from.width) * from.height)
        return out;

    // Rows first into a float image of the target width, then columns.
    const std::vector<Footprint> across = footprints(from.width, to.width);
    // This buffer has the target width but still the source height; the second pass reduces or
    // extends the height.
    std::vector<Pixel> rows(static_cast<std::size_t>(to.width) * from.height);
    for (int y = 0; y < from.height; ++y) {
        const std::uint32_t* source = pixels.data() + static_cast<std::size_t>(y) * from.width;
        for (int x = 0; x < to.width; ++x) {
            const Footprint& f = across[static_cast<std::size_t>(x)];
            Pixel sum{};
            for (std::size_t k = 0; k < f.weights.size(); ++k) {
                Pixel p = unpack(source[f.first + static_cast<int>(k)]);
                for (std::size_t c = 0; c < 4; ++c) sum[c] += p[c] * f.weights[k];
            }
            rows[static_cast<std::size_t>(y) * to.width + x] = sum;
        }
    }
    const std::vector<Footprint> down = footprints(from.height, to.height);
    for (int y = 0; y < to.height; ++y) {
        const Footprint& f = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < to.width; ++x) {
            Pixel sum{};
            for (std::size_t k = 0; k < f.weights.size(); ++k) {
                const Pixel& p = rows[static_cast<std::size_t>(f.first + static_cast<int>(k)) * to.width + x];
                for (std::size_t c = 0; c < 4; ++c) sum[c] += p[c] * f.weights[k];
            }
            out.pixels[static_cast<std::size_t>(y) * to.width + x] = pack(sum);
        }
    }
    return out;
}

}  // namespace kiv::panel
