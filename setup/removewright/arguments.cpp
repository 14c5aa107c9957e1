/*
 * Splits a command line by the Windows quoting rules, hands the parts to ReadUninstallSwitches and
 * accepts the result only if the product code parses as a GUID.
 */
#include "arguments.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <optional>
#include <vector>

#include "uninstall_args.h"
#include "wide.h"

namespace removewright {

bool ParseUninstallArgsFrom(const wchar_t* commandLine, bool& executeMode, std::u16string& productCode,
                            std::u16string& logPath) {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine, &count);
    if (argv == nullptr) return false;
    std::vector<std::u16string> args;
    for (int i = 0; i < count; ++i) args.push_back(setup::FromWide(argv[i]));
    // The array and its strings are one block, freed by one call; args holds its own copies by
    // now.
    LocalFree(argv);

    const std::optional<UninstallArgs> parsed = ReadUninstallSwitches(args);
    if (!parsed) return false;
    // The outputs are filled before the product code is checked, so they can change even when the
    // result is false.
    executeMode = parsed->executeMode;
    productCode = parsed->productCode;
    logPath = parsed->logPath;
    CLSID clsid{};
    return CLSIDFromString(setup::Wide(productCode), &clsid) >= 0;
}

bool ParseUninstallArgs(bool& executeMode, std::u16string& productCode, std::u16string& logPath) {
    return ParseUninstallArgsFrom(GetCommandLineW(), executeMode, productCode, logPath);
}

}  // namespace removewright
