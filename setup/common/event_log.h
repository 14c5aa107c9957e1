// The installer's event log (launch-diagnostics.log in the log folder) and its startup ids. Logging never
// fails a run: a line that cannot be written is lost silently.
#pragma once

#include <string>
#include <string_view>

#include "event_line.h"

namespace setup {

std::u16string EventLogPath();
std::u16string MsiInstallLogPath();
EventTime CurrentLocalTime();

// Appends one line (UTF-8, no byte-order mark) to folder\launch-diagnostics.log in one write, creating the
// folder with its parents first. The folder and the file must be no links and the file must have one link:
// an elevated writer never follows a link the user planted. False when the line was not written.
bool AppendEventLine(const std::u16string& folder, const EventTime& time, std::u16string_view text);
// The line at the current local time into the installer log folder.
void WriteEventLog(std::u16string_view text);

// A new startup id (36 units, lower-case GUID without braces), or empty when no GUID can be made.
std::u16string NewStartupId();

}  // namespace setup
