// endwarden's two command lines, decided on the split arguments (the program name counts as the first).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace endwarden {

// Optional leading white space, an optional sign, decimal digits and nothing else, read as an unsigned
// 32-bit number: a minus sign negates modulo 2^32, a magnitude above 4294967295 gives 4294967295 whatever
// the sign. Nothing for anything else, and for 0.
std::optional<uint32_t> ParseProcessId(std::u16string_view text);

enum class Mode { Invalid, Summary, Watch };

struct Command {
    Mode mode = Mode::Invalid;
    std::u16string dumpPath;           // Summary
    uint32_t processId = 0;            // Watch
    std::u16string sessionMarkerPath;  // Watch
    std::u16string exitRecordPath;     // Watch
};

Command ParseCommandLine(const std::vector<std::u16string>& args);

}  // namespace endwarden
