#include "panel/slider_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

namespace kiv::panel {

namespace {

struct Rgb {
    double red, green, blue;
};

Rgb toRgb(Colour c) {
    return {double(c.red), double(c.green), double(c.blue)};
}

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

// Samples per pixel along each axis.
constexpr int kSamples = 4;

// Renders a shape given by its signed distance (negative inside, in pixels) with an outline of edgeWidth
// pixels inside its boundary; fill gives the colour at a height 0..1 from the top.
PixelImage render(PixelSize size, const std::function<double(double, double)>& distance, double edgeWidth,
                  Rgb edge, const std::function<Rgb(double)>& fill) {
    PixelImage out{size, std::vector<std::uint32_t>(static_cast<std::size_t>(std::max(0, size.width)) *
                                                        static_cast<std::size_t>(std::max(0, size.height)),
                                                    0)};
    for (int y = 0; y < size.height; ++y) {
        const Rgb inner = fill((y + 0.5) / size.height);
        for (int x = 0; x < size.width; ++x) {
            double alpha = 0, red = 0, green = 0, blue = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    double d = distance(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
                    if (d > 0) continue;
                    const Rgb& c = d > -edgeWidth ? edge : inner;
                    alpha += 1;
                    red += c.red;
                    green += c.green;
                    blue += c.blue;
                }
            }
            constexpr double kCount = kSamples * kSamples;
            // Premultiplied: each sample adds its colour at full weight, the mean is colour times coverage.
            auto byte = [](double v) {
                return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
            };
            std::uint32_t a = byte(alpha / kCount * 255.0);
            out.pixels[static_cast<std::size_t>(y) * size.width + x] =
                std::min(byte(blue / kCount), a) | std::min(byte(green / kCount), a) << 8 |
                std::min(byte(red / kCount), a) << 16 | a << 24;
        }
    }
    return out;
}

double edgeWidthFor(unsigned dpi) {
    return std::max(1.0, double(dpi) / kDesignDpi);
}

}  // namespace

Colour thumbColour(const VisualStyle& style, ThumbState state) {
    switch (state) {
        case ThumbState::Hot:
            return style.sliderThumbHot;
        case ThumbState::Pressed:
            return style.sliderThumbPressed;
        case ThumbState::Disabled:
            return style.sliderThumbDisabled;
        case ThumbState::Normal:
            break;
    }
    return style.sliderThumb;
}

PixelImage drawSliderThumb(PixelSize size, Colour fill, Colour edge, unsigned dpi) {
    const double w = size.width, h = size.height;
    const double point = std::min(h / 2, w / 2);  // the height of the pointed part
    // Lines of the pentagon as (nx, ny, c): inside where nx * x + ny * y + c <= 0, with unit normals.
    const double slant = std::hypot(w / 2, point);
    const std::array<std::array<double, 3>, 5> lines{{
        {-1, 0, 0},                                                   // left side
        {1, 0, -w},                                                   // right side
        {0, 1, -h},                                                   // bottom
        {-point / slant, -(w / 2) / slant, (w / 2) * point / slant},  // upper left slope, through (0, point)
        {point / slant, -(w / 2) / slant, -(w / 2) * point / slant},  // upper right slope, through (w, point)
    }};
    auto distance = [lines](double x, double y) {
        double d = -1e9;
        for (const auto& l : lines) d = std::max(d, l[0] * x + l[1] * y + l[2]);
        return d;
    };
    const Rgb base = toRgb(fill);
    auto shade = [base](double t) {
        // Light from above: a pale top, the colour itself through the middle, a darker foot.
        if (t < 0.5) return mix(mix(base, Rgb{255, 255, 255}, 0.35), base, t / 0.5);
        return mix(base, Rgb{0, 0, 0}, (t - 0.5) * 0.3);
    };
    return render(size, distance, edgeWidthFor(dpi), toRgb(edge), shade);
}

PixelImage drawSliderChannel(PixelSize size, Colour fill, Colour edge, unsigned dpi) {
    const double w = size.width, h = size.height;
    const double r = h / 2;
    auto distance = [w, h, r](double x, double y) {
        double qx = std::abs(x - w / 2) - (w / 2 - r);
        double qy = std::abs(y - h / 2) - (h / 2 - r);
        return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
    };
    const Rgb base = toRgb(fill);
    auto shade = [base](double t) {
        return mix(mix(base, Rgb{0, 0, 0}, 0.35), base, t);
    };  // shadow at the top
    return render(size, distance, edgeWidthFor(dpi), toRgb(edge), shade);
}

int sliderTickX(int channelLeft, int channelRight, int thumbWidth, int rangeMin, int rangeMax, int position) {
    const int first = channelLeft + thumbWidth / 2;
    const int last = channelRight - (thumbWidth - thumbWidth / 2);
    const long long range = static_cast<long long>(rangeMax) - rangeMin;
    if (range <= 0 || last <= first) return first;
    const long long offset = std::clamp<long long>(static_cast<long long>(position) - rangeMin, 0, range);
    // Truncated like the trackbar's own placement of the thumb, so a tick stands under the thumb's centre.
    return first + static_cast<int>(static_cast<long long>(last - first) * offset / range);
}

}  // namespace kiv::panel
