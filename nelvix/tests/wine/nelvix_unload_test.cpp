// How a program can leave the library: nelvix_host runs each way in a process of its own, which must end
// in time with the exit code of that way.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "win/handles.h"
#include "win/testing/start_process.h"

using namespace kiv::nelvix::testing;

namespace {

// The exit code of nelvix_host with the argument, or nothing when it did not end within the deadline.
std::optional<DWORD> runHost(const std::wstring& scenario) {
    const std::wstring program = buildFolder() + L"\\nelvix_host.exe";
    std::wstring commandLine = L"nelvix_host.exe " + scenario;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (!kiv::win::testing::startProcess("nelvix_host.exe", [&] {
            return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &created);
        }))
        return std::nullopt;
    kiv::win::unique_handle process(created.hProcess);
    kiv::win::unique_handle thread(created.hThread);
    if (WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 99);
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return code;
}

TEST(NelvixUnload, EveryWayOutEndsInTimeWithoutACrash) {
    struct Case {
        const wchar_t* scenario;
        DWORD want;
    };
    for (auto [scenario, want] : {
             Case{L"end-then-free", 0},
             Case{L"free-registered", 0},
             Case{L"exit-registered", 7},
             Case{L"free-unregistered", 0},
         }) {
        const auto code = runHost(scenario);
        ASSERT_TRUE(code.has_value())
            << "nelvix_host " << std::string(scenario, scenario + wcslen(scenario)) << " did not end";
        EXPECT_EQ(*code, want) << std::string(scenario, scenario + wcslen(scenario));
    }
}

TEST(NelvixUnload, AnUnknownScenarioIsRefused) {
    EXPECT_EQ(runHost(L"stay"), std::optional<DWORD>(2));
}

}  // namespace
