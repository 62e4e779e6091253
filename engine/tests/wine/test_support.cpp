#include "test_support.h"

#include <vector>

#include "win/registry.h"

namespace kiv::engine::testing {

std::string siblingProgram(const char* fileName) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, length);
    dir.resize(dir.find_last_of("\\/") + 1);
    return dir + fileName;
}

ChildProcess::~ChildProcess() {
    if (process_ && running()) {
        TerminateProcess(process_.get(), 99);
        WaitForSingleObject(process_.get(), 5000);
    }
}

ChildProcess ChildProcess::startRaw(const std::string& program, const std::string& rest) {
    std::string line = "\"" + program + "\"" + rest;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ChildProcess child;
    if (!CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return child;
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
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

bool ChildProcess::running() const {
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> runToEnd(const std::string& program, const std::string& arguments,
                              std::chrono::milliseconds limit) {
    auto child = ChildProcess::start(program, arguments);
    return child.waitExit(limit);
}

bool reg(const std::string& arguments) {
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    return runToEnd(std::string(system) + "\\reg.exe", arguments) == DWORD{0};
}

HWND findEngine() {
    return FindWindowA(kEngineClass, kEngineTitle);
}

void quitEngine() {
    for (int i = 0; i < 3 && findEngine(); ++i) {
        runToEnd(siblingProgram("KivScroll.exe"), "/q");
        waitUntil([] { return findEngine() == nullptr; }, 5s);
    }
}

void writeSettings(std::optional<std::uint32_t> enabled, std::optional<std::uint32_t> threshold,
                   std::optional<std::uint32_t> speed, std::optional<std::uint32_t> stop) {
    auto key = win::registry::createKey(HKEY_CURRENT_USER, kSettingsKey, KEY_WRITE);
    const std::pair<const char*, std::optional<std::uint32_t>> values[] = {
        {"Enabled", enabled}, {"Threshold", threshold}, {"Speed", speed}, {"Stop", stop}};
    for (const auto& [name, value] : values) {
        if (value)
            win::registry::writeDword(key.get(), name, *value);
        else
            RegDeleteValueA(key.get(), name);
    }
}

std::optional<KeyCounts> keyCounts(HKEY key) {
    KeyCounts counts;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &counts.subkeys, nullptr, nullptr, &counts.values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return counts;
}

}  // namespace kiv::engine::testing
