// The exit record's text and the small rules around writing it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace endwarden {

// The classification name of an exit code: exact codes first, then the native-exception range.
const char* ClassifyExitCode(uint32_t exitCode);

// The one-line JSON record, without a trailing newline; nothing when the text would be empty or longer than
// 511 characters.
std::optional<std::string> FormatExitRecord(uint32_t processId, uint32_t exitCode, uint64_t observedAtMs);

// Milliseconds since 1970-01-01 UTC from a Windows file time (100 ns units since 1601).
uint64_t UnixMsFromFileTime(uint64_t fileTime);

// The temporary file beside the record: the record path, ".tmp-" and the writer's own process id.
std::u16string TemporaryRecordPath(const std::u16string& recordPath, uint32_t ownProcessId);

}  // namespace endwarden
