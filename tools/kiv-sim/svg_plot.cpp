/*
 * Draws the recorded runs as one SVG document: a header, then one panel below another, each with a
 * velocity curve and a notch staircase over a shared time axis. writeSvg fixes the page height
 * from the number of plots, then writeHeader and writeRun append their markup to the stream in
 * document order. Each panel scales time, velocity and notches to its own run, so curve heights in
 * two panels cannot be compared directly. The text written is fixed words and numbers, so nothing
 * is escaped for XML; free text added here would need it.
 */
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "simulator.h"

namespace kiv::sim {

namespace {

// Sizes in pixels. The margins leave each panel a frame of 860 - 80 - 80 = 700 by 290 - 40 - 50 =
// 200; titles and axis labels live in the margins.
constexpr int kWidth = 860;
constexpr int kHeaderHeight = 70;
constexpr int kPanelHeight = 290;
constexpr int kLeft = 80;
constexpr int kRight = 80;
constexpr int kTop = 40;
constexpr int kBottom = 50;
constexpr std::size_t kMaxPoints = 2000;
constexpr const char* kVelocityColour = "#1f77b4";
constexpr const char* kNotchColour = "#ff7f0e";

// Coordinates: two decimals keep the polylines short and still finer than a pixel.
std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// Values for reading: three significant digits, so 0.242857 becomes "0.243" and 2.094395 becomes
// "2.09".
std::string label(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3g", v);
    return b;
}

// The title counts plotted and left-out runs together: 10 plotted and 290 left out read "300
// runs". The baselines at 20, 40 and 58 must stay within kHeaderHeight, where the first panel
// begins.
void writeHeader(std::ostream& out, std::size_t plotted, std::size_t runsLeftOut, const Options& options) {
    out << "<text x=\"10\" y=\"20\" font-size=\"14\">kiv-sim: Threshold " << options.threshold << ", Speed "
        << options.speed << ", Stop " << options.stop << ", " << plotted + runsLeftOut
        << (plotted + runsLeftOut == 1 ? " run" : " runs");
    if (runsLeftOut > 0) out << "; the first " << plotted << " plotted, " << runsLeftOut << " more left out";
    out << "</text>\n"
        << "<text x=\"10\" y=\"40\"><tspan fill=\"" << kVelocityColour
        << "\">Blue, left axis: velocity in radians per second of the modelled wheel (one notch is 0.262 "
           "rad).</tspan> <tspan fill=\""
        << kNotchColour << "\">Orange, right axis: notches delivered so far.</tspan></text>\n"
        << "<text x=\"10\" y=\"58\" fill=\"" << kVelocityColour
        << "\">Dashed: the run's minimum velocity; the run ends when its velocity falls to it.</text>\n";
}

// Writes one panel whose upper edge is at panelTop. Any direction other than Up is titled "down".
void writeRun(std::ostream& out, const RunPlot& run, int panelTop) {
    const int top = panelTop + kTop;
    const int plotHeight = kPanelHeight - kTop - kBottom;
    const int plotWidth = kWidth - kLeft - kRight;
    const std::int64_t t0 = run.startUs;
    // At least 1 us after the start, because x() divides by t1 - t0; a run without points, or with
    // one at its start, would otherwise divide by zero.
    const std::int64_t t1 = run.points.empty() ? t0 + 1 : std::max(run.points.back().timeUs, t0 + 1);
    // The floors of 0.5 rad/s and one notch keep both vertical scales above zero, even for a run
    // that delivered nothing.
    double vMax = std::max(run.launchVelocity, 0.5);
    std::int64_t nMax = 1;
    for (const auto& p : run.points) {
        vMax = std::max(vMax, p.velocity);
        nMax = std::max(nMax, p.notches);
    }
    // Linear in time: with t0 = 56000 and t1 = 156000, a point at 106000 lands at 80 + 0.5 * 700 =
    // 430.
    auto x = [&](std::int64_t t) {
        return kLeft + static_cast<double>(t - t0) / static_cast<double>(t1 - t0) * plotWidth;
    };
    // SVG's y grows downwards, so values are subtracted from the frame's lower edge. A negative
    // velocity is drawn at most 5 % of the height, 10 pixels, below that edge, clear of the time
    // labels.
    auto yv = [&](double v) { return top + plotHeight - std::clamp(v / vMax, -0.05, 1.0) * plotHeight; };
    auto yn = [&](std::int64_t n) {
        return top + plotHeight - static_cast<double>(n) / static_cast<double>(nMax) * plotHeight;
    };
    const double durationMs = static_cast<double>(t1 - t0) / 1000.0;

    out << "<g>\n<text x=\"" << kLeft << "\" y=\"" << top - 10 << "\">Run at "
        << num(static_cast<double>(t0) / 1000.0) << " ms, "
        << (run.direction == engine::WheelDirection::Up ? "up" : "down") << ", launch velocity "
        << label(run.launchVelocity) << " rad/s, minimum " << label(run.minVelocity) << " rad/s, "
        << (run.points.empty() ? 0 : run.points.back().notches) << " notches in " << num(durationMs)
        << " ms</text>\n"
        << "<rect x=\"" << kLeft << "\" y=\"" << top << "\" width=\"" << plotWidth << "\" height=\""
        << plotHeight << "\" fill=\"none\" stroke=\"#999\"/>\n";
    // The axes' end values and their titles with units.
    const int middle = top + plotHeight / 2;
    // The axis titles are placed by translate before rotate, so each turns about its own position
    // and not about the drawing's origin.
    out << "<text x=\"" << kLeft - 6 << "\" y=\"" << top + 4 << "\" text-anchor=\"end\" fill=\""
        << kVelocityColour << "\">" << label(vMax) << "</text>\n<text x=\"" << kLeft - 6 << "\" y=\""
        << top + plotHeight << "\" text-anchor=\"end\" fill=\"" << kVelocityColour << "\">0</text>\n"
        << "<text transform=\"translate(" << kLeft - 40 << ' ' << middle
        << ") rotate(-90)\" text-anchor=\"middle\" fill=\"" << kVelocityColour
        << "\">velocity (rad/s)</text>\n"
        << "<text x=\"" << kLeft + plotWidth + 6 << "\" y=\"" << top + 4 << "\" fill=\"" << kNotchColour
        << "\">" << nMax << "</text>\n<text x=\"" << kLeft + plotWidth + 6 << "\" y=\"" << top + plotHeight
        << "\" fill=\"" << kNotchColour << "\">0</text>\n"
        << "<text transform=\"translate(" << kLeft + plotWidth + 44 << ' ' << middle
        << ") rotate(90)\" text-anchor=\"middle\" fill=\"" << kNotchColour << "\">notches delivered</text>\n"
        << "<text x=\"" << kLeft << "\" y=\"" << top + plotHeight + 16 << "\">0</text>\n<text x=\""
        << kLeft + plotWidth << "\" y=\"" << top + plotHeight + 16 << "\" text-anchor=\"end\">"
        << num(durationMs) << "</text>\n<text x=\"" << kLeft + plotWidth / 2 << "\" y=\""
        << top + plotHeight + 34 << "\" text-anchor=\"middle\">time since the run's first tick (ms)</text>\n";
    // A minimum of zero would lie on the frame's lower edge, so it gets no line.
    if (run.minVelocity > 0)
        out << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + plotWidth << "\" y1=\""
            << num(yv(run.minVelocity)) << "\" y2=\"" << num(yv(run.minVelocity)) << "\" stroke=\""
            << kVelocityColour << "\" stroke-dasharray=\"4 4\"/>\n";

    // Rounded down, so thinning starts at 4000 points and a curve has at most 3999. With 5000
    // points the step is 2: 2500 are taken, and pick adds the last one, index 4999, so that the
    // curve still reaches the run's end.
    const std::size_t step = std::max<std::size_t>(1, run.points.size() / kMaxPoints);
    auto pick = [&](auto&& emit) {
        for (std::size_t k = 0; k < run.points.size(); k += step) emit(run.points[k]);
        if (!run.points.empty() && (run.points.size() - 1) % step != 0) emit(run.points.back());
    };
    out << "<polyline fill=\"none\" stroke=\"" << kVelocityColour << "\" stroke-width=\"2\" points=\"";
    pick([&](const RunPlot::Point& p) { out << num(x(p.timeUs)) << ',' << num(yv(p.velocity)) << ' '; });
    out << "\"/>\n<polyline fill=\"none\" stroke=\"" << kNotchColour << "\" stroke-width=\"2\" points=\"";
    // Two vertices per point, the old count and then the new one at the same x, make a staircase.
    // Notches of skipped points show up in the rise at the next point taken.
    std::int64_t previous = 0;
    pick([&](const RunPlot::Point& p) {
        out << num(x(p.timeUs)) << ',' << num(yn(previous)) << ' ' << num(x(p.timeUs)) << ','
            << num(yn(p.notches)) << ' ';
        previous = p.notches;
    });
    out << "\"/>\n</g>\n";
}

}  // namespace

void writeSvg(std::ostream& out, const std::vector<RunPlot>& plots, std::size_t runsLeftOut,
              const Options& options) {
    // With no plots, one panel's height is still reserved for the "No run started." line. Ten
    // plots give 70 + 10 * 290 = 2970.
    const int panels = std::max<int>(1, static_cast<int>(plots.size()));
    const int height = kHeaderHeight + panels * kPanelHeight;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    writeHeader(out, plots.size(), runsLeftOut, options);
    if (plots.empty())
        out << "<text x=\"" << kLeft << "\" y=\"" << kHeaderHeight + kPanelHeight / 2
            << "\">No run started.</text>\n";
    for (std::size_t i = 0; i < plots.size(); ++i)
        writeRun(out, plots[i], kHeaderHeight + static_cast<int>(i) * kPanelHeight);
    out << "</svg>\n";
}

}  // namespace kiv::sim
