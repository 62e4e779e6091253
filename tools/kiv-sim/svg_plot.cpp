#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "simulator.h"

namespace kiv::sim {

namespace {

constexpr int kWidth = 860;
constexpr int kPanelHeight = 280;
constexpr int kLeft = 70;
constexpr int kRight = 70;
constexpr int kTop = 40;
constexpr int kBottom = 40;
constexpr std::size_t kMaxPoints = 2000;

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

std::string label(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3g", v);
    return b;
}

}  // namespace

void writeSvg(std::ostream& out, const std::vector<RunPlot>& plots, const Options& options) {
    const int panels = std::max<int>(1, static_cast<int>(plots.size()));
    const int height = panels * kPanelHeight + 30;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"10\" y=\"20\" font-size=\"14\">Threshold " << options.threshold << ", Speed "
        << options.speed << ", Stop " << options.stop
        << ": velocity (blue, left) and notches delivered (orange, right)</text>\n";
    if (plots.empty())
        out << "<text x=\"" << kLeft << "\" y=\"" << 30 + kPanelHeight / 2 << "\">No run started.</text>\n";

    for (std::size_t i = 0; i < plots.size(); ++i) {
        const RunPlot& run = plots[i];
        const int top = 30 + static_cast<int>(i) * kPanelHeight + kTop;
        const int plotHeight = kPanelHeight - kTop - kBottom;
        const int plotWidth = kWidth - kLeft - kRight;
        const std::int64_t t0 = run.startUs;
        const std::int64_t t1 = run.points.empty() ? t0 + 1 : std::max(run.points.back().timeUs, t0 + 1);
        double vMax = std::max(run.launchVelocity, 0.5);
        std::int64_t nMax = 1;
        for (const auto& p : run.points) {
            vMax = std::max(vMax, p.velocity);
            nMax = std::max(nMax, p.notches);
        }
        auto x = [&](std::int64_t t) {
            return kLeft + static_cast<double>(t - t0) / static_cast<double>(t1 - t0) * plotWidth;
        };
        auto yv = [&](double v) { return top + plotHeight - std::clamp(v / vMax, -0.05, 1.0) * plotHeight; };
        auto yn = [&](std::int64_t n) {
            return top + plotHeight - static_cast<double>(n) / static_cast<double>(nMax) * plotHeight;
        };

        out << "<g>\n<text x=\"" << kLeft << "\" y=\"" << top - 10 << "\">Run at "
            << num(static_cast<double>(t0) / 1000.0) << " ms, "
            << (run.direction == engine::WheelDirection::Up ? "up" : "down") << ", launch velocity "
            << label(run.launchVelocity) << ", minimum " << label(run.minVelocity) << ", "
            << (run.points.empty() ? 0 : run.points.back().notches) << " notches in "
            << num(static_cast<double>(t1 - t0) / 1000.0) << " ms</text>\n"
            << "<rect x=\"" << kLeft << "\" y=\"" << top << "\" width=\"" << plotWidth << "\" height=\""
            << plotHeight << "\" fill=\"none\" stroke=\"#999\"/>\n";
        // Axes' end labels.
        out << "<text x=\"" << kLeft - 6 << "\" y=\"" << top + 4 << "\" text-anchor=\"end\" fill=\"#1f77b4\">"
            << label(vMax) << "</text>\n<text x=\"" << kLeft - 6 << "\" y=\"" << top + plotHeight
            << "\" text-anchor=\"end\" fill=\"#1f77b4\">0</text>\n<text x=\"" << kLeft + plotWidth + 6
            << "\" y=\"" << top + 4 << "\" fill=\"#ff7f0e\">" << nMax << "</text>\n<text x=\""
            << kLeft + plotWidth + 6 << "\" y=\"" << top + plotHeight
            << "\" fill=\"#ff7f0e\">0</text>\n<text x=\"" << kLeft << "\" y=\"" << top + plotHeight + 16
            << "\">0 ms</text>\n<text x=\"" << kLeft + plotWidth << "\" y=\"" << top + plotHeight + 16
            << "\" text-anchor=\"end\">" << num(static_cast<double>(t1 - t0) / 1000.0) << " ms</text>\n";
        if (run.minVelocity > 0)
            out << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + plotWidth << "\" y1=\""
                << num(yv(run.minVelocity)) << "\" y2=\"" << num(yv(run.minVelocity))
                << "\" stroke=\"#1f77b4\" stroke-dasharray=\"4 4\"/>\n";

        const std::size_t step = std::max<std::size_t>(1, run.points.size() / kMaxPoints);
        auto pick = [&](auto&& emit) {
            for (std::size_t k = 0; k < run.points.size(); k += step) emit(run.points[k]);
            if (!run.points.empty() && (run.points.size() - 1) % step != 0) emit(run.points.back());
        };
        out << "<polyline fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"2\" points=\"";
        pick([&](const RunPlot::Point& p) { out << num(x(p.timeUs)) << ',' << num(yv(p.velocity)) << ' '; });
        out << "\"/>\n<polyline fill=\"none\" stroke=\"#ff7f0e\" stroke-width=\"2\" points=\"";
        std::int64_t previous = 0;
        pick([&](const RunPlot::Point& p) {
            out << num(x(p.timeUs)) << ',' << num(yn(previous)) << ' ' << num(x(p.timeUs)) << ','
                << num(yn(p.notches)) << ' ';
            previous = p.notches;
        });
        out << "\"/>\n</g>\n";
    }
    out << "</svg>\n";
}

}  // namespace kiv::sim
