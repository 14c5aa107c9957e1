// endwarden: waits for a process to end and records an unclean end, or prints a summary of a minidump.
// A windowed program without windows: it reports through its exit code and its files only.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "dbgeng_engine.h"
#include "exit_codes.h"
#include "watch.h"

using namespace endwarden;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr) {
        return toInt(ExitCode::InvalidCommandLine);
    }
    std::vector<std::u16string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    LocalFree(argv);

    const Command command = ParseCommandLine(args);
    switch (command.mode) {
        case Mode::Summary:
            return toInt(RunMinidumpSummary(command.dumpPath));
        case Mode::Watch:
            return toInt(RunWatch(command.processId, command.sessionMarkerPath, command.exitRecordPath));
        case Mode::Invalid:
            break;
    }
    return toInt(ExitCode::InvalidCommandLine);
}
