// The process command line, split and checked: the switches of both modes and a product code that
// CLSIDFromString accepts (the braced GUID form).
#pragma once

#include <string>

namespace removewright {

bool ParseUninstallArgs(bool& executeMode, std::u16string& productCode, std::u16string& logPath);

// The same for a given command line (the program path first).
bool ParseUninstallArgsFrom(const wchar_t* commandLine, bool& executeMode, std::u16string& productCode,
                            std::u16string& logPath);

}  // namespace removewright
