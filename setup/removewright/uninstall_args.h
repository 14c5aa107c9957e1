// The uninstaller's two command lines: the switches it reads and the execute line it hands its copy.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace removewright {

struct UninstallArgs {
    bool executeMode = false;    // "--zunth-uninstall-execute" was given
    std::u16string productCode;  // a braced GUID once the caller has checked it
    std::u16string logPath;      // execute mode only; may be empty
};

// Walks the split command line (argument 0, the program, is skipped). Switches match exactly and
// case-sensitively; a switch that takes a value takes whatever follows it, also an empty argument or another
// switch, and a repeated switch overwrites. Nothing for an unknown argument, a switch without its value, or
// an empty product code. Whether the product code is a GUID is left to the caller.
std::optional<UninstallArgs> ReadUninstallSwitches(const std::vector<std::u16string>& args);

// The parameters the launcher starts its copy with; every value quoted so that the copy's argument split
// gives it back unchanged (an empty log path becomes "").
std::u16string BuildExecuteParameters(const std::u16string& productCode, const std::u16string& logPath);

}  // namespace removewright
