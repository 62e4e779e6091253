// kiv-sim's command line and trace under libFuzzer. The input's first line is the command line (words split
// at blanks), the rest is the trace read from standard input. Whatever the input, the tool takes it or
// refuses it with a message: exit code 0, 1 or 2; an error names no byte that could act on a terminal and
// stays short; every line of output is one of the tool's own.
//
// Options that name files are left out (a fuzzer must not write or read files); --tick-us too, whose small
// values only make runs slow, not different.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "simulator.h"

namespace {

constexpr std::size_t kMaxArgs = 16;

std::vector<std::string> commandLine(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word && words.size() < kMaxArgs;) words.push_back(word);
    std::vector<std::string> args;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--svg" || word == "--tick-us") {
            ++i;  // and its value
            continue;
        }
        if (word.rfind("--svg=", 0) == 0 || word.rfind("--tick-us=", 0) == 0) continue;
        // A trace path would be read from the disk: standard input stands for every one.
        if (word.empty() || word[0] != '-' || word == "--") {
            args.push_back("-");
            continue;
        }
        args.push_back(word);
    }
    return args;
}

bool isToolLine(const std::string& line) {
    for (const char* start : {"burst ", "run ", "notch ", "end "})
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::vector<std::string> args = commandLine(input.substr(0, newline));
    std::istringstream trace(newline == std::string::npos ? std::string() : input.substr(newline + 1));
    std::ostringstream out, err;

    const int code = kiv::sim::runTool(args, trace, out, err);

    require(code == 0 || code == 1 || code == 2);
    const std::string errors = err.str();
    require(code == 0 || !errors.empty());
    require(errors.size() < 4096);
    for (const char c : errors) require(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
    bool help = false;
    for (const auto& arg : args) help = help || arg == "--help" || arg == "-h";
    if (help || code == 2) return 0;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) require(isToolLine(line));
    return 0;
}
