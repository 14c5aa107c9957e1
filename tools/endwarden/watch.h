// Watch mode: wait for a process to end and leave an exit record when its session marker is still there.
#pragma once

#include <cstdint>
#include <string>

#include "exit_codes.h"

namespace endwarden {

ExitCode RunWatch(uint32_t processId, const std::u16string& sessionMarkerPath, const std::u16string& exitRecordPath);

// True when the record is in place; a failure leaves no temporary file and the old record untouched.
bool WriteExitRecord(const std::u16string& recordPath, uint32_t processId, uint32_t exitCode);

// True when the attributes can be read and the path is not a directory.
bool IsRegularFile(const std::u16string& path);

uint64_t CurrentUnixTimeMs();

}  // namespace endwarden
