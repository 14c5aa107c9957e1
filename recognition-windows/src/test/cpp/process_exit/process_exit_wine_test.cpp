// The capture and video libraries at the end of a process that still has sessions open: a process exit
// leaves them to the system (closing them would wait for good, as the system's close steps would wait for
// threads the system already ended); an unload from a living process still closes them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// The child's exit code, or STILL_ACTIVE when it had not ended after `ms` (it is then ended here).
DWORD runChild(const wchar_t* mode, DWORD ms) {
    std::wstring command = L"exit_child.exe ";
    command += mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "exit_child.exe did not start: " << GetLastError();
        return 0xFFFFFFFF;
    }
    CloseHandle(process.hThread);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, ms) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hProcess);
    return code;
}

TEST(ProcessExit, EndsWithAnOpenCaptureAndVideoSessionWithinItsTime) {
    EXPECT_EQ(runChild(L"exit", 15000), 0u) << "STILL_ACTIVE (259) means the exit hung";
}

TEST(ProcessExit, UnloadStillClosesTheSessions) { EXPECT_EQ(runChild(L"unload", 15000), 0u); }

}  // namespace
