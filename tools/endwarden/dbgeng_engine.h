// The summary mode on the system's debugger engine, loaded at run time from the system folder.
#pragma once

#include <string>

#include "exit_codes.h"

namespace endwarden {

ExitCode RunMinidumpSummary(const std::u16string& dumpPath);

}  // namespace endwarden
