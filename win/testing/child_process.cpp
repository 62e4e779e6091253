/*
 * Starts programs for tests and ties each process to an owner object that waits for it, polls it
 * and ends it at the latest on destruction. Both start functions and runToEnd lead to startRaw,
 * and a failed start gives an empty object whose queries answer false or nothing.
 */
#include "child_process.h"

#include <vector>

#include "start_process.h"

namespace kiv::win::testing {

std::string siblingProgram(const char* fileName) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, length);
    // "C:\t\a.exe" becomes "C:\t\"; without a separator, npos + 1 wraps to 0 and leaves the bare
    // file name.
    dir.resize(dir.find_last_of("\\/") + 1);
    return dir + fileName;
}

ChildProcess::~ChildProcess() {
    if (process_ && running()) {
        TerminateProcess(process_.get(), 99);
        // TerminateProcess only begins the ending, so wait for it to finish, though not without
        // limit.
        WaitForSingleObject(process_.get(), 5000);
    }
}

ChildProcess ChildProcess::startRaw(const std::string& program, const std::string& rest) {
    std::string line = "\"" + program + "\"" + rest;
    // CreateProcessA takes a non-const command line, hence a writable copy with its own
    // terminator.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ChildProcess child;
    if (!startProcess(line.c_str(), [&] {
            return CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &info);
        }))
        return child;
    // Only the process handle is kept; the thread handle would otherwise leak.
    CloseHandle(info.hThread);
    child.process_.reset(info.hProcess);
    child.pid_ = info.dwProcessId;
    return child;
}

ChildProcess ChildProcess::start(const std::string& program, const std::string& arguments) {
    return startRaw(program, arguments.empty() ? std::string() : " " + arguments);
}

std::optional<DWORD> ChildProcess::waitExit(std::chrono::milliseconds limit) {
    if (!process_) return std::nullopt;
    if (WaitForSingleObject(process_.get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    // Asked only after the process has ended, so the code is final and cannot be the still-active
    // placeholder.
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

bool ChildProcess::running() const {
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

bool ChildProcess::waitUntilIdle(std::chrono::milliseconds limit) const {
    return process_ && WaitForInputIdle(process_.get(), static_cast<DWORD>(limit.count())) == 0;
}

std::optional<DWORD> runToEnd(const std::string& program, const std::string& arguments,
                              std::chrono::milliseconds limit) {
    auto child = ChildProcess::start(program, arguments);
    // On a timeout the child's destructor ends the process, so none is left behind.
    return child.waitExit(limit);
}

}  // namespace kiv::win::testing
