// The installed suite under churn for KIV_SOAK_SECONDS (tools/soak): at the same time, 10 setting writes a
// second; 100 device-ready, not-ready, power and session messages a second to the panel; a flick into the
// engine's replay build every 2 s, over Wine's Notepad; KivStart.exe run again every minute. Every 5 s it
// notes each program's handles, GDI and USER objects and private memory. It passes when those are flat after
// the first minute (within kTolerance), the panel and the engine agree with the registry once the churn
// stops, every flick scrolled Notepad by kiv-sim's notches +10%/-15%, each program runs once at the end,
// and the uninstall leaves nothing.
//
// tools/soak builds the test installer (the x86_64 build's product with the replay build and the stand-in
// Nelvix.dll) and hands its path in KIV_SETUP_NEW and kiv-sim's figures in KIV_SIM_NOTCHES.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/device_profiles.h"
#include "installed_suite.h"
#include "win/registry.h"
#include "win/testing/process_footprint.h"

namespace {

using namespace kiv::installer::testing;
using kiv::win::testing::footprintOf;
using kiv::win::testing::ProcessFootprint;
using Clock = std::chrono::steady_clock;
using kiv::engine::replay::kMaxTrace;
using kiv::engine::replay::ReplayLog;

// The programs that keep running during the soak: the engine is its replay build.
constexpr const wchar_t* kPrograms[] = {L"KivPanel.exe", L"KivTilt.exe", L"KivScrollReplay.exe",
                                        L"KivResume.exe"};

// How far a count may rise after the first minute and still be flat: a leak of one object per flick,
// per setting write or per panel message, or of 4 KB per flick, passes none of these within a minute.
constexpr ProcessFootprint kTolerance{8, 4, 4, 2, 1024 * 1024};

constexpr DWORD kSpeed = 3;  // the churn's Speed and Stop: kiv-sim's figure for the flicks
constexpr DWORD kStop = 4;

struct Sample {
    double atSeconds;
    ProcessFootprint footprint[std::size(kPrograms)];
    bool complete;        // every program had exactly one process and its counts were read
    std::string missing;  // where not: which program, and how many processes it had
};

Sample sampleNow(double atSeconds) {
    Sample sample{atSeconds, {}, true, {}};
    for (std::size_t i = 0; i < std::size(kPrograms); ++i) {
        const auto pids = processesNamed(kPrograms[i]);
        const auto footprint = pids.size() == 1 ? footprintOf(pids.front()) : std::nullopt;
        if (footprint) {
            sample.footprint[i] = *footprint;
        } else {
            sample.complete = false;
            sample.missing.append(" ").append(narrow(kPrograms[i])).append(" (");
            sample.missing.append(std::to_string(pids.size())).append(" processes)");
        }
    }
    return sample;
}

// A sample of every program; one that finds a program missing or doubled is taken again for up to 2 s: a
// start of a program that already runs (KivStart.exe starts them all again every minute) ends by itself
// once it has found the running one.
Sample takeSample(double atSeconds) {
    Sample sample = sampleNow(atSeconds);
    if (!sample.complete) waitUntil([&] { return (sample = sampleNow(atSeconds)).complete; }, 2s);
    return sample;
}

// One flick: the notches counted in Notepad's lines, and the run it started as the engine logged it.
struct Flick {
    long counted = -1;
    int runs = 0;
    std::int64_t notches = -1;
    double velocity = 0;
    std::int64_t longestPauseUs = 0;  // its run's longest time between ticks
    std::int64_t longestWaitUs = 0;   // the longest queue wait of its reports, from their messages' times
    std::int64_t longestLateUs = 0;   // the longest time from when the engine took a report to have happened
    bool untimed = false;             // the engine could not time its reports apart, so it started no run
    long model = -1;                  // the model's notches for the flick as it was posted (0: no run)
    long fewest = -1, most = -1;      // the least and the most the model gives for the times it allows
    bool stamped = false;             // the model placed its reports by their messages' times
    std::string reports;              // how its reports were posted, read and timed
};

// How the latest flick's reports were posted and how the engine read and timed them, in ms from the first
// post: what tells a flick judged outside the model apart (a post, a read or a message time out of step).
std::string describeReports(const ReplayLog& log) {
    const std::uint32_t base = log.traceBase.load();
    if (log.posted.load() < base + 3) return "not all posted";
    const std::int64_t from = log.postedFromUs[base % kMaxTrace];
    const auto ms = [from](std::int64_t us) { return static_cast<double>(us - from) / 1000.0; };
    std::string text = "posted";
    char part[96];
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t slot = (base + k) % kMaxTrace;
        std::snprintf(part, sizeof part, " %.3f..%.3f", ms(log.postedFromUs[slot]),
                      ms(log.postedUntilUs[slot]));
        text += part;
    }
    // The latest three wheel reports the engine read, oldest first.
    const std::uint32_t count = log.reports.load();
    std::uint32_t found[3];
    std::uint32_t n = 0;
    for (std::uint32_t i = count; i > 0 && count - i < std::min(count, ReplayLog::kMaxReports) && n < 3; --i)
        if (log.report[(i - 1) % ReplayLog::kMaxReports].buttonFlags == RI_MOUSE_WHEEL) found[n++] = i - 1;
    text += "; read, waited by its message, taken to have happened:";
    for (std::uint32_t k = n; k > 0; --k) {
        const ReplayLog::Report& r = log.report[found[k - 1] % ReplayLog::kMaxReports];
        std::snprintf(part, sizeof part, " %.3f/%.1f/%.3f%s", ms(r.atUs),
                      static_cast<double>(r.waitedUs) / 1000.0, ms(r.happenedUs),
                      r.timeKnown ? "" : " (unknown)");
        text += part;
    }
    return text;
}

void writeSetting(HKEY key, const wchar_t* name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Runs body every period (catching up when it fell behind) until stop is set; how many times it ran.
template <typename Body>
std::uint64_t atRate(std::chrono::microseconds period, const std::atomic<bool>& stop, Body body) {
    const auto start = Clock::now();
    std::uint64_t done = 0;
    while (!stop.load()) {
        const auto due = static_cast<std::uint64_t>((Clock::now() - start) / period) + 1;
        while (done < due && !stop.load()) body(done++);
        Sleep(2);  // pacing of the load, not a wait for a result
    }
    return done;
}

TEST(Soak, TheInstalledSuiteStaysFlatAndRightUnderChurn) {
    const std::wstring secondsText = environment(L"KIV_SOAK_SECONDS");
    const long seconds = std::wcstol(secondsText.c_str(), nullptr, 10);
    ASSERT_GT(seconds, 0) << "KIV_SOAK_SECONDS is not set";
    ASSERT_FALSE(setupNew().empty()) << "KIV_SETUP_NEW is not set";
    const auto want = simulatedNotches(kSpeed);
    ASSERT_TRUE(want) << "KIV_SIM_NOTCHES has no figure for Speed " << kSpeed;
    const long lines = linesPerNotch();
    ASSERT_GT(lines, 0);
    ASSERT_TRUE(nothingOfTheSuiteRuns()) << "the prefix runs the suite before the test";
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    const auto registryBefore = registrySnapshot();
    const auto filesBefore = fileSnapshot();

    ASSERT_EQ(runToEnd(setupNew(), "/S", 120s), 0u);
    ASSERT_TRUE(suiteRunning()) << "after the install";
    const HWND panel = windowsOf(kSuite[0]).front();
    PostMessageW(panel, 0x0600, 0, 0);  // the library's "ready"
    ASSERT_TRUE(waitUntil([] { return readDword(kSettingsKey, L"Stop").has_value(); }))
        << "the panel wrote no settings";
    {
        // Notepad from the middle of a text that no drift of the flicks, down and up in turn, reaches the
        // end of.
        NotepadText notepad(40000);
        ASSERT_TRUE(notepad.ok());
        SendMessageW(FindWindowExW(windowOfProcess(notepad.pid(), L"Notepad"), nullptr, L"Edit", nullptr),
                     EM_LINESCROLL, 0, 20000);
        ASSERT_TRUE(waitUntil([&] { return notepad.firstLine() > 10000; }));
        InstalledReplayEngine engine;
        ASSERT_TRUE(engine.ok());

        std::atomic<bool> stop{false};
        std::uint64_t writes = 0, messages = 0;
        std::thread writer([&] {
            auto key = kiv::win::registry::createKey(HKEY_CURRENT_USER, kSettingsKey, KEY_SET_VALUE);
            writes = atRate(100ms, stop, [&](std::uint64_t n) {
                // The threshold cycles (it decides only whether a flick starts a run; every flick here is
                // well above its trigger), the others are written as they are.
                writeSetting(key.get(), L"Threshold", static_cast<DWORD>(n % 8));
                writeSetting(key.get(), L"Speed", kSpeed);
                writeSetting(key.get(), L"Stop", kStop);
                writeSetting(key.get(), L"Enabled", 1);
            });
        });
        std::thread notifier([&] {
            messages = atRate(10ms, stop, [&](std::uint64_t n) {
                static constexpr struct {
                    UINT msg;
                    WPARAM wp;
                } kEvents[] = {
                    {0x0600, 0},                // ready
                    {0x0700, 0},                // not ready
                    {WM_POWERBROADCAST, 7},     // resume from suspend
                    {WM_WTSSESSION_CHANGE, 7},  // session locked
                    {WM_WTSSESSION_CHANGE, 8},  // unlocked
                    {0x0600, 0},
                };
                const auto& e = kEvents[n % std::size(kEvents)];
                PostMessageW(panel, e.msg, e.wp, 0);
            });
        });

        std::vector<Sample> samples;
        std::vector<Flick> flicks;
        std::vector<std::optional<DWORD>> launches;
        const auto start = Clock::now();
        const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
        double nextSample = 0, nextFlick = 0, nextLaunch = 60;
        bool up = false;
        while (elapsed() < static_cast<double>(seconds)) {
            if (elapsed() >= nextSample) {
                samples.push_back(takeSample(elapsed()));
                nextSample += 5;
            }
            if (elapsed() >= nextLaunch) {
                launches.push_back(runToEnd(narrow(installFolder() + L"\\KivStart.exe"), "", 30s));
                nextLaunch += 60;
            }
            if (elapsed() >= nextFlick) {
                nextFlick += 2;
                const std::uint32_t started = engine.log().runsStarted.load();
                const std::uint32_t ended = engine.log().runsEnded.load();
                const std::uint32_t untimed = engine.log().untimedBursts.load();
                const long before = notepad.firstLine();
                Flick flick;
                const bool flickedUp = up;
                if (engine.flick(up)) {
                    up = !up;
                    // The run ends after about a second; its notches reach Notepad after that: the count is
                    // taken once Notepad's first line has not moved for 200 ms. A flick that comes late for
                    // that moves the next one on.
                    waitUntil(
                        [&] {
                            return engine.log().runsEnded.load() > ended ||
                                   engine.log().untimedBursts.load() > untimed;
                        },
                        5s);
                    long last = notepad.firstLine();
                    auto stableSince = Clock::now();
                    waitUntil(
                        [&] {
                            const long now = notepad.firstLine();
                            if (now != last) last = now, stableSince = Clock::now();
                            return Clock::now() - stableSince > 200ms;
                        },
                        5s);
                    flick.counted = std::labs(notepad.firstLine() - before) / lines;
                    flick.longestWaitUs = engine.log().traceLongestWaitUs.load();
                    flick.longestLateUs = engine.log().traceLongestLateUs.load();
                    flick.untimed = engine.log().untimedBursts.load() > untimed;
                    flick.reports = describeReports(engine.log());
                    const auto model = kiv::engine::testing::modelledFlick(
                        engine.log(), kiv::engine::testing::flick(0, flickedUp ? 120 : -120), 0, kSpeed,
                        kStop);
                    // 0: the model starts no run for the flick as posted; -1: its posts were not all seen.
                    const bool allPosted = engine.log().posted.load() >= engine.log().traceBase.load() + 3;
                    flick.model = model ? static_cast<long>(model->notches) : allPosted ? 0 : -1;
                    if (model) {
                        flick.fewest = static_cast<long>(model->fewest);
                        flick.most = static_cast<long>(model->most);
                        flick.stamped = model->stamped;
                    }
                    const std::uint32_t runs = engine.log().runsStarted.load() - started;
                    if (runs == 1 && started < ReplayLog::kMaxRuns) {
                        flick.runs = 1;
                        flick.notches = engine.log().run[started].notches;
                        flick.velocity = engine.log().run[started].velocity;
                        flick.longestPauseUs = engine.log().run[started].longestPauseUs;
                    } else {
                        flick.runs = static_cast<int>(runs);
                    }
                }
                flicks.push_back(flick);
                nextFlick = std::max(nextFlick, elapsed());
            }
            waitUntil([] { return false; }, 20ms);
        }
        stop = true;
        writer.join();
        notifier.join();
        samples.push_back(takeSample(elapsed()));

        // The figures.
        std::printf(
            "soak of %ld s: %llu setting writes, %llu panel messages, %zu flicks, %zu %s of KivStart.exe\n",
            seconds, static_cast<unsigned long long>(writes), static_cast<unsigned long long>(messages),
            flicks.size(), launches.size(), launches.size() == 1 ? "launch" : "launches");
        const double baselineAt = std::min(60.0, static_cast<double>(seconds) / 2);
        const Sample* baseline = nullptr;
        for (const auto& sample : samples)
            if (!baseline && sample.atSeconds >= baselineAt) baseline = &sample;
        ASSERT_NE(baseline, nullptr);
        for (std::size_t i = 0; i < std::size(kPrograms); ++i) {
            ProcessFootprint highest = baseline->footprint[i];
            for (const auto& sample : samples) {
                if (&sample < baseline) continue;
                const auto& f = sample.footprint[i];
                highest = {std::max(highest.handles, f.handles), std::max(highest.gdiObjects, f.gdiObjects),
                           std::max(highest.userObjects, f.userObjects), std::max(highest.windows, f.windows),
                           std::max(highest.privateBytes, f.privateBytes)};
            }
            const auto& first = samples.front().footprint[i];
            const auto& base = baseline->footprint[i];
            const auto& end = samples.back().footprint[i];
            std::printf(
                "%-20ls handles %lu/%lu/%lu (highest %lu)  GDI %lu/%lu/%lu  USER %lu/%lu/%lu  "
                "windows %lu/%lu/%lu  private KB %llu/%llu/%llu (highest %llu)   [start/at %.0f s/end]\n",
                kPrograms[i], first.handles, base.handles, end.handles, highest.handles, first.gdiObjects,
                base.gdiObjects, end.gdiObjects, first.userObjects, base.userObjects, end.userObjects,
                first.windows, base.windows, end.windows, first.privateBytes / 1024, base.privateBytes / 1024,
                end.privateBytes / 1024, highest.privateBytes / 1024, baseline->atSeconds);
            EXPECT_GT(base.handles, 0u) << narrow(kPrograms[i]) << ": no handle count";
            EXPECT_GT(base.privateBytes, 0u) << narrow(kPrograms[i]) << ": no private memory";
            EXPECT_LE(highest.windows, base.windows + kTolerance.windows) << narrow(kPrograms[i]);
            EXPECT_LE(highest.handles, base.handles + kTolerance.handles) << narrow(kPrograms[i]);
            EXPECT_LE(highest.gdiObjects, base.gdiObjects + kTolerance.gdiObjects) << narrow(kPrograms[i]);
            EXPECT_LE(highest.userObjects, base.userObjects + kTolerance.userObjects) << narrow(kPrograms[i]);
            EXPECT_LE(highest.privateBytes, base.privateBytes + kTolerance.privateBytes)
                << narrow(kPrograms[i]);
        }
        for (const auto& sample : samples)
            EXPECT_TRUE(sample.complete)
                << "at " << sample.atSeconds << " s a program was missing or doubled:" << sample.missing;
        // Every flick is judged: one run, every notch of it in Notepad, and no more than kiv-sim's notches
        // +10% nor less than -15% (the flicks are played at an ordinary pace), held up on its way or not. A
        // flick may start no run on purpose only where the engine could not time its reports apart, or they
        // waited so long that the flick was over (stale): no more than 1 in 20 flicks may end that way.
        constexpr std::int64_t kStaleUs = 50000;
        const double launch = std::wcstod(environment(L"KIV_SIM_LAUNCH").c_str(), nullptr);
        ASSERT_GT(launch, 0.0) << "KIV_SIM_LAUNCH is not set";
        long fewest = 0, most = 0;
        int noRunOnPurpose = 0, outside = 0, lost = 0, notOneRun = 0, heldUp = 0, postedOtherwise = 0;
        int stamped = 0;
        long widest = 0;  // the most notches between the model's least and most for one flick
        for (std::size_t i = 0; i < flicks.size(); ++i) {
            const Flick& f = flicks[i];
            // The driver may post so late on a loaded machine that what it posted is no flick: the model
            // starts no run for it either.
            const bool postedNoFlick = f.model == 0;
            if (f.runs == 0 && (f.untimed || f.longestLateUs > kStaleUs || postedNoFlick)) {
                ++noRunOnPurpose;
                const char* why = f.untimed       ? "its reports could not be timed apart"
                                  : postedNoFlick ? "posted too late to be one fast burst"
                                                  : "stale";
                std::printf(
                    "flick %zu: no run, %s (its reports waited up to %lld us by their messages; %s)\n", i + 1,
                    why, static_cast<long long>(f.longestWaitUs), f.reports.c_str());
                continue;
            }
            if (f.runs != 1) {
                ++notOneRun;
                std::printf("flick %zu: %d runs, its reports waited up to %lld us (%s)\n", i + 1, f.runs,
                            static_cast<long long>(f.longestWaitUs), f.reports.c_str());
                continue;
            }
            if (f.counted != f.notches) ++lost;
            if (f.longestWaitUs > 1000) ++heldUp;
            fewest = fewest == 0 ? f.counted : std::min(fewest, f.counted);
            most = std::max(most, f.counted);
            // Against the model of the flick as it was posted: a loaded machine may post a report later than
            // it was due, and the engine is to scroll the flick that happened.
            // Where a post ran long, the flick was as long or as short as its posts and their messages'
            // times allow: it may scroll up to 10% more than the most the model gives for any of those
            // times, and down to 15% less than the fewest.
            const long model = f.model > 0 ? f.model : *want;
            const long high = f.model > 0 ? f.most : model, low = f.model > 0 ? f.fewest : model;
            if (model != *want) ++postedOtherwise;
            if (f.stamped) ++stamped;
            widest = std::max(widest, high - low);
            const bool within = f.counted <= high + high / 10 && f.counted >= low - (low * 15) / 100;
            if (!within) {
                ++outside;
                std::printf(
                    "flick %zu: %ld notches in Notepad, %lld delivered by the engine, the model gives %ld "
                    "(%ld..%ld) for it as posted; launch velocity %.3f (kiv-sim %.3f as due), longest pause "
                    "%lld us, reports waited up to %lld us (%s)\n",
                    i + 1, f.counted, static_cast<long long>(f.notches), model, fewest, most, f.velocity,
                    launch, static_cast<long long>(f.longestPauseUs), static_cast<long long>(f.longestWaitUs),
                    f.reports.c_str());
            }
        }
        std::printf(
            "flicks: %zu; one run each %zu, their notches %ld..%ld, kiv-sim gives %ld as due, %d posted late "
            "enough to change the model's figure, %d placed by their messages' times (the model's least and "
            "most at most %ld apart), %d outside its +10%%/-15%%; held up on the way %d; no run on purpose "
            "%d; not one run otherwise %d; notches lost on the way to Notepad %d\n",
            flicks.size(), flicks.size() - static_cast<std::size_t>(noRunOnPurpose + notOneRun), fewest, most,
            *want, postedOtherwise, stamped, widest, outside, heldUp, noRunOnPurpose, notOneRun, lost);
        EXPECT_EQ(outside, 0) << "flicks whose notches were more than 10% above or 15% below the model's";
        EXPECT_EQ(notOneRun, 0) << "flicks that started no run or more than one, none of them on purpose";
        EXPECT_EQ(lost, 0) << "flicks whose notches did not all reach Notepad";
        EXPECT_LE(static_cast<std::size_t>(noRunOnPurpose) * 20, flicks.size())
            << "more than 1 in 20 flicks started no run";
        for (const auto& code : launches) EXPECT_EQ(code, 0u) << "KivStart.exe run again";

        // After the churn: a last set of values, and the panel and the engine show it.
        // The churn may have stopped right after a "session locked", and a load while the session is locked
        // touches nothing (as it should): the session is unlocked first.
        PostMessageW(panel, WM_WTSSESSION_CHANGE, 8, 0);
        writeSettings(1, 5, 2, 6);
        PostMessageW(panel, 0x0600, 0, 0);  // the settings load a second after the last ready report
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto position = [&](int id) {
                    return SendMessageW(GetDlgItem(panel, id), TBM_GETPOS, 0, 0);
                };
                return position(15) == 5 && position(20) == 2 && position(26) == 6;
            },
            10s))
            << "the panel's sliders do not show the registry's values";
        EXPECT_TRUE(waitUntil([&] {
            return engine.query(kiv::engine::replay::kQueryStop) == 6 &&
                   engine.query(kiv::engine::replay::kQueryEnabled) == 1 &&
                   engine.query(kiv::engine::replay::kQuerySpeedFactor1000) ==
                       static_cast<LRESULT>(
                           kiv::engine::speedFactorFor(2, kiv::engine::supportedMouseProfile().coefficients) *
                           1000.0);
        })) << "the engine does not follow the registry";

        // One of each at the end, KivStart ended.
        for (const wchar_t* program : kPrograms)
            EXPECT_EQ(processesNamed(program).size(), 1u) << narrow(program);
        EXPECT_TRUE(processesNamed(L"KivScroll.exe").empty());
        EXPECT_TRUE(processesNamed(L"KivStart.exe").empty());
        EXPECT_EQ(windowsOf(kSuite[0]).size(), 1u);
        EXPECT_EQ(windowsOf(kSuite[2]).size(), 1u);
        // The uninstaller ends the replay build as it ends the engine: by the engine's window.
    }

    {
        Uninstaller uninstaller;
        ASSERT_TRUE(uninstaller.copied());
        ASSERT_EQ(uninstaller.run("/S /PURGE"), 0u);
    }
    EXPECT_TRUE(waitUntil(
        [] { return nothingOfTheSuiteRuns() && processesNamed(L"KivScrollReplay.exe").empty(); }, 5s));
    RegDeleteTreeW(HKEY_CURRENT_USER, kStandInKey);  // the stand-in library's record, not the suite's
    EXPECT_EQ(difference(registryBefore, registrySnapshot()), "");
    EXPECT_EQ(difference(filesBefore, fileSnapshot()), "");
}

}  // namespace
