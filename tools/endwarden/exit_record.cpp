/*
 * Turns the exit code of an ended process into a named class and a one-line JSON record, and works
 * out the timestamp and temporary path that go with writing it. The functions keep no state and
 * touch no files.
 */
#include "exit_record.h"

#include <cinttypes>
#include <cstdio>

namespace endwarden {

const char* ClassifyExitCode(uint32_t exitCode) {
    switch (exitCode) {
        case 0:
            return "zero_exit_without_clean_marker";
        case 0xC0000005u:
            return "access_violation";
        case 0xC000001Du:
            return "illegal_instruction";
        case 0xC00000FDu:
            return "stack_overflow";
        case 0xC0000374u:
            return "heap_corruption";
        case 0xC0000409u:
            return "fail_fast";
        default:
            // 0xC0000094 falls in the native range, while 1 and 0x80000003 lie below it and are
            // plain nonzero exits.
            return exitCode >= 0xC0000000u ? "native_exception" : "nonzero_exit";
    }
}

std::optional<std::string> FormatExitRecord(uint32_t processId, uint32_t exitCode, uint64_t observedAtMs) {
    char text[512];
    const int n = std::snprintf(text, sizeof text,
                                "{\"schemaVersion\":1,\"source\":\"native_watchdog\",\"processId\":%" PRIu32
                                ",\"exitCodeUnsigned\":%" PRIu32 ",\"exitCodeHex\":\"0x%08" PRIX32
                                "\",\"classification\":\"%s\",\"observedAtMs\":%" PRIu64 "}",
                                processId, exitCode, exitCode, ClassifyExitCode(exitCode), observedAtMs);
    // snprintf's count leaves out the terminator, so 512 already means a cut text, and cut JSON
    // must not be returned.
    if (n <= 0 || n >= static_cast<int>(sizeof text)) {
        return std::nullopt;
    }
    return std::string(text, static_cast<size_t>(n));
}

uint64_t UnixMsFromFileTime(uint64_t fileTime) {
    constexpr uint64_t kFileTimeAt1970 = 116444736000000000ull;
    // 116444736010000000 gives 1000. Times before 1970 must not be passed: the unsigned
    // subtraction would wrap.
    return (fileTime - kFileTimeAt1970) / 10000u;
}

std::u16string TemporaryRecordPath(const std::u16string& recordPath, uint32_t ownProcessId) {
    std::u16string path = recordPath + u".tmp-";
    for (char c : std::to_string(ownProcessId)) path += static_cast<char16_t>(c);
    return path;
}

}  // namespace endwarden
