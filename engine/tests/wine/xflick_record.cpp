/*
 * Runs xflick, turns its text record into click times and relates these to the clocks a test can
 * read. runXflick reads the performance counter before the start and again once the record is
 * there, and these two readings later tell which Unix clock the counter follows. The functions
 * after it only compute on vectors of times, matching clicks by index, and hand back the sends
 * unchanged or an empty result when the counts differ.
 */
#include "xflick_record.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "win/testing/wait.h"
#include "win/testing/x_input.h"

namespace kiv::engine::testing {

// With the counter at 1000 before and 5000 after, a raw start of 1200 and a monotonic start of
// 9000 lie 200 and 8000 away: 200 is within the span of 4000 and the nearer, so the counter is
// raw.
bool Clicks::counterIsRaw() const {
    const std::int64_t raw = startRawUs - counterBeforeUs, mono = startMonoUs - counterBeforeUs;
    return raw >= 0 && raw <= counterAfterUs - counterBeforeUs && (mono < 0 || raw < mono);
}

// The mirror of the test above. Both can never hold, and at equal distances neither does, which
// leaves the clock unknown.
bool Clicks::counterIsMonotonic() const {
    const std::int64_t raw = startRawUs - counterBeforeUs, mono = startMonoUs - counterBeforeUs;
    return mono >= 0 && mono <= counterAfterUs - counterBeforeUs && (raw < 0 || mono < raw);
}

// Lines of no known form are skipped and missing ones leave the defaults, so the caller has to
// check done and the number of clicks.
Clicks parseXflickRecord(const std::string& text) {
    Clicks c;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        long long a = 0, b = 0, d = 0;
        int i = 0, pid = 0;
        if (line.rfind("error ", 0) == 0) {
            c.error = line.substr(6);
        } else if (std::sscanf(line.c_str(), "clocks monotonic=%lld monotonic_raw=%lld", &a, &b) == 2) {
            // The record counts in nanoseconds, and the division cuts off the rest: 1234567
            // becomes 1234.
            c.startMonoUs = a / 1000;
            c.startRawUs = b / 1000;
        } else if (std::sscanf(line.c_str(), "click %d due=%lld sent=%lld sent_raw=%lld", &i, &d, &a, &b) ==
                   4) {
            // The three lists grow together, so one index means the same click in each.
            c.dueUs.push_back(d / 1000);
            c.sentUs.push_back(a / 1000);
            c.sentRawUs.push_back(b / 1000);
        } else if (std::sscanf(line.c_str(), "stop pid=%d at=%lld", &pid, &a) == 2) {
            c.stopUs = a / 1000;
        } else if (std::sscanf(line.c_str(), "continue pid=%d at=%lld", &pid, &a) == 2) {
            c.continueUs = a / 1000;
        } else if (line == "done") {
            c.done = true;
        }
    }
    return c;
}

std::int64_t counterMicros() {
    LARGE_INTEGER frequency{}, counter{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    // Whole seconds and the remainder are converted apart, so that the factor of a million does
    // not overflow on a large counter. At 10000000 ticks a second, 25000005 ticks give 2000000 +
    // 500000 microseconds.
    return counter.QuadPart / frequency.QuadPart * 1000000 +
           counter.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}

std::string throughDriveZ(std::string unixPath) {
    // Turns /opt/xflick into Z:\opt\xflick.
    std::replace(unixPath.begin(), unixPath.end(), '/', '\\');
    return "Z:" + unixPath;
}

namespace {

// A file of this test's own in Wine's temporary folder: its Windows path, and its Unix path for xflick.
struct RecordFile {
    std::string windowsPath;
    std::string unixPath;
};

std::optional<RecordFile> newRecordFile() {
    static int count = 0;
    char folder[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, folder)) return std::nullopt;
    RecordFile file;
    file.windowsPath = std::string(folder) + "kiv-xflick-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(++count) + ".txt";
    // The file's appearance is the sign that the record is written, so an old one of the same name
    // must go first.
    DeleteFileA(file.windowsPath.c_str());
    using ToUnix = char*(CDECL*)(const WCHAR*);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    // Only Wine's kernel32 exports this function; elsewhere the lookup gives null and there is no
    // record file.
    if (!toUnix) return std::nullopt;
    std::wstring wide(file.windowsPath.begin(), file.windowsPath.end());
    char* unixPath = toUnix(wide.c_str());
    if (!unixPath) return std::nullopt;
    file.unixPath = unixPath;
    // Wine allocates the returned path on the process heap, and the caller frees it once it is
    // copied.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return file;
}

std::string winePrefix() {
    char prefix[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
    // A length of MAX_PATH or more means the buffer was too small and was not filled, which is
    // treated like an unset variable.
    return length > 0 && length < MAX_PATH ? std::string(prefix) : std::string();
}

}  // namespace

Clicks runXflick(const std::string& xflick, const std::string& arguments, std::size_t clicks,
                 std::chrono::milliseconds limit) {
    Clicks failed;
    const auto file = newRecordFile();
    if (!file) {
        failed.error = "no record file";
        return failed;
    }
    std::string line = "xflick " + arguments + " --out " + file->unixPath;
    if (const std::string prefix = winePrefix();
        arguments.find("--stop") != std::string::npos && !prefix.empty())
        line += " --wineprefix " + prefix;
    // This has to precede the start, or the times xflick reads at its start could lie before the
    // span.
    const std::int64_t counterBeforeUs = counterMicros();
    if (!win::testing::startUnixProgram(throughDriveZ(xflick), line)) {
        failed.error = "xflick could not be started";
        return failed;
    }
    if (!win::testing::waitUntil(
            [&] { return GetFileAttributesA(file->windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES; },
            limit)) {
        failed.error = "xflick wrote no record";
        return failed;
    }
    std::ifstream in(file->windowsPath, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Closed first, because Windows does not delete a file while it is open without delete
    // sharing.
    in.close();
    DeleteFileA(file->windowsPath.c_str());
    Clicks result = parseXflickRecord(text);
    result.counterBeforeUs = counterBeforeUs;
    result.counterAfterUs = counterMicros();
    // An error xflick reported itself is kept. Otherwise more clicks than expected are refused
    // just as fewer are.
    if (result.error.empty() && (!result.done || result.sentUs.size() != clicks))
        result.error = "an incomplete record: " + text;
    return result;
}

std::vector<std::int64_t> sendsNoLaterThanReads(const Clicks& clicks,
                                                const std::vector<std::int64_t>& readsUs) {
    std::vector<std::int64_t> sent = clicks.sentUs;
    const bool raw = clicks.counterIsRaw();
    if ((!raw && !clicks.counterIsMonotonic()) || readsUs.size() != sent.size() ||
        clicks.sentRawUs.size() != sent.size())
        return sent;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const std::int64_t onCounter = raw ? clicks.sentRawUs[i] : clicks.sentUs[i];
        // Only the difference is carried over, so it fits sentUs even when the counter follows the
        // raw clock: a send at 9000 on the counter with its read at 8700 moves 300 earlier. A send
        // before its read stays.
        sent[i] -= std::max<std::int64_t>(0, onCounter - readsUs[i]);
    }
    return sent;
}

std::vector<std::int64_t> stampedAfterSend(const std::vector<std::int64_t>& sentUs,
                                           const std::vector<std::uint32_t>& messageTimesMs) {
    std::vector<std::int64_t> after;
    if (messageTimesMs.size() != sentUs.size() || sentUs.empty()) return after;
    for (std::size_t i = 0; i < sentUs.size(); ++i) {
        // The unsigned difference, taken as signed, survives the wrap of the tick count: from
        // 4294967290 to 4 is 10 ms.
        const auto sinceFirstMs = static_cast<std::int32_t>(messageTimesMs[i] - messageTimesMs[0]);
        // Sends 10400 microseconds apart with stamps 10 ms apart give 0 and -400; less the
        // soonest, they become 400 and 0.
        after.push_back(std::int64_t{sinceFirstMs} * 1000 - (sentUs[i] - sentUs[0]));
    }
    const std::int64_t soonest = *std::min_element(after.begin(), after.end());
    for (auto& a : after) a -= soonest;
    return after;
}

std::vector<std::int64_t> stampedClicks(const std::vector<std::int64_t>& sentUs,
                                        const std::vector<std::uint32_t>& messageTimesMs) {
    std::vector<std::int64_t> at = sentUs;
    const auto after = stampedAfterSend(sentUs, messageTimesMs);
    // A lag of 1500 puts the click 500 later, one of 900 is within the grid and changes nothing.
    // When the lags are empty the loop does not run.
    for (std::size_t i = 0; i < after.size(); ++i) at[i] += std::max<std::int64_t>(0, after[i] - 1000);
    return at;
}

}  // namespace kiv::engine::testing
