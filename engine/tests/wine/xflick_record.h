// xflick (the native build's tools/xflick) run from a Wine test: it clicks the wheel through XTest at
// microsecond times and writes what it did to a record, which the test reads once it is there.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kiv::engine::testing {

// What xflick did, from its record; times in microseconds on CLOCK_MONOTONIC (sentRawUs on
// CLOCK_MONOTONIC_RAW).
struct Clicks {
    std::string error;
    std::int64_t startMonoUs = 0;
    std::int64_t startRawUs = 0;
    std::vector<std::int64_t> dueUs;
    std::vector<std::int64_t> sentUs;
    std::vector<std::int64_t> sentRawUs;
    std::optional<std::int64_t> stopUs;
    std::optional<std::int64_t> continueUs;
    bool done = false;
    // This process's performance counter, in microseconds, before xflick started and once its record was
    // there: the clock the counter counts read its start between the two.
    std::int64_t counterBeforeUs = 0;
    std::int64_t counterAfterUs = 0;
    // Which of the two the counter counts: the one whose start xflick read after the counter's time before
    // it started, nearest to that (the clocks stand apart by far more than a program's start takes).
    bool counterIsRaw() const;
    bool counterIsMonotonic() const;
};

Clicks parseXflickRecord(const std::string& text);

// This process's performance counter in microseconds.
std::int64_t counterMicros();

// The path of a Unix program as Wine reaches it: through the drive that maps the root of the file system.
std::string throughDriveZ(std::string unixPath);

// Runs xflick (its Unix path) with the arguments and reads its record once it is there (it writes it last,
// whole), within the limit; an error when the record did not come, is incomplete (fewer clicks than
// expected) or says xflick failed. Where it stops a process, it is told this test's Wine prefix.
Clicks runXflick(const std::string& xflick, const std::string& arguments, std::size_t clicks,
                 std::chrono::milliseconds limit);

// The clicks' sends, each no later than the read of the report it made (readsUs, on this process's
// performance counter): xflick takes a send's time once its flush has returned, and a loaded machine can take
// it off the processor in between, so that its record comes later than the click. Unchanged where the
// counter's clock is not known or a read is missing.
std::vector<std::int64_t> sendsNoLaterThanReads(const Clicks& clicks,
                                                const std::vector<std::int64_t>& readsUs);

// How long after its send the system stamped each click (its message time, on a grid of 1 ms), less the
// soonest of them: up to 1 ms for clicks stamped at once. Empty unless there is a time for every click.
std::vector<std::int64_t> stampedAfterSend(const std::vector<std::int64_t>& sentUs,
                                           const std::vector<std::uint32_t>& messageTimesMs);

// The clicks' times as sent, each put later by as much as the system stamped it later than its grid allows:
// a program knows a click only as the system stamped it.
std::vector<std::int64_t> stampedClicks(const std::vector<std::int64_t>& sentUs,
                                        const std::vector<std::uint32_t>& messageTimesMs);

}  // namespace kiv::engine::testing
