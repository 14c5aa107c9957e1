#include "command_line.h"

namespace endwarden {
namespace {

// One fixed set, the same in both builds (the C runtimes disagree on what else counts as white space).
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r'; }

constexpr uint64_t kMaxId = 0xFFFFFFFFu;

}  // namespace

std::optional<uint32_t> ParseProcessId(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const size_t firstDigit = i;
    uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Saturates before it could wrap: once above the 32-bit range, it stays there.
        if (magnitude <= kMaxId) magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - u'0');
    }
    if (i == firstDigit || i != text.size()) {
        return std::nullopt;
    }
    uint32_t value = 0;
    if (magnitude > kMaxId) {
        value = static_cast<uint32_t>(kMaxId);
    } else {
        value = static_cast<uint32_t>(magnitude);
        if (negative) value = 0u - value;
    }
    if (value == 0) {
        return std::nullopt;
    }
    return value;
}

Command ParseCommandLine(const std::vector<std::u16string>& args) {
    Command command;
    if (args.size() == 3 && args[1] == u"--summarize-minidump") {
        command.mode = Mode::Summary;
        command.dumpPath = args[2];
    } else if (args.size() == 4) {
        if (auto id = ParseProcessId(args[1])) {
            command.mode = Mode::Watch;
            command.processId = *id;
            command.sessionMarkerPath = args[2];
            command.exitRecordPath = args[3];
        }
    }
    return command;
}

}  // namespace endwarden
