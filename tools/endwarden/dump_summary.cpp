/*
 * Opens a minidump through the engine's function table and prints its crash as key=value lines.
 * SummarizeDump obtains the four interfaces, then summarizeOpened sets up the engine, opens the
 * dump, waits for its event and reads the exception from it. Up to that point a failure ends the
 * run with an exit code and no output; from the first printed line on, a failing call merely costs
 * its own value or lines, and the result is Ok. Addresses become module names and offsets in
 * DescribeAddress, which serves both the fault line and the stack frames.
 */
#include "dump_summary.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace endwarden {
namespace {

// Positive results such as S_FALSE (1) count as success.
bool failed(EngineResult r) { return r < 0; }

// A name with any other character is rejected whole, not cleaned up. As '+', '=' and line breaks
// are not in the set, a printed name cannot be confused with the text around it.
constexpr std::string_view kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-";
constexpr size_t kMaxNameChars = 100;

// Copies the bytes because the buffer has no guaranteed alignment for T. The caller has to keep
// offset plus the size of T inside the buffer.
template <class T>
T readAt(const unsigned char* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// The exception record as the engine hands it out (EXCEPTION_RECORD64): code at 0, address at 16, number
// of parameters at 24, parameters from 32.
struct ExceptionEvent {
    uint32_t code;
    uint64_t address;
    uint32_t numberParameters;
    // Read whatever the count says, so it means something only when numberParameters is at least
    // 1.
    uint64_t firstParameter;
};

ExceptionEvent readException(const unsigned char (&extra)[kExceptionInfoSize]) {
    return {readAt<uint32_t>(extra, 0), readAt<uint64_t>(extra, 16), readAt<uint32_t>(extra, 24),
            readAt<uint64_t>(extra, 32)};
}

// snprintf returns the length the full text would have had, so a text of 600 characters is
// appended as its first 511. A formatting error appends nothing.
template <class... Args>
void appendf(std::string& out, const char* format, Args... args) {
    char line[512];
    const int n = std::snprintf(line, sizeof line, format, args...);
    if (n > 0) out.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

// Makes a single write per call, so several lines in one format string arrive together.
template <class... Args>
void printLine(const SummaryOutput& out, const char* format, Args... args) {
    std::string line;
    appendf(line, format, args...);
    if (!line.empty()) out.write(out.self, line);
}

void printText(const SummaryOutput& out, std::string_view text) { out.write(out.self, text); }

// Prints "<prefix><module>+0x<offset>" for an address inside an acceptable module; the name, or nothing.
std::optional<std::string> DescribeAddress(const DebugEngine& e, uint64_t address, const char* prefix,
                                           const SummaryOutput& out) {
    uint32_t index = 0;
    uint64_t base = 0;
    if (failed(e.getModuleByOffset(e.self, address, 0, &index, &base))) {
        return std::nullopt;
    }
    char imageName[kImageNameChars] = {};
    uint32_t nameSize = 0;
    if (failed(e.getModuleImageName(e.self, index, base, imageName, kImageNameChars, &nameSize))) {
        return std::nullopt;
    }
    imageName[kImageNameChars - 1] = '\0';  // a truncated name need not come terminated
    auto name = AcceptModuleName(imageName);
    if (!name) {
        return std::nullopt;
    }
    // For example, 0x7FF610001A30 in a module based at 0x7FF610000000 prints as +0x1A30.
    printLine(out, "%s%s+0x%" PRIX64 "\n", prefix, name->c_str(), address - base);
    return name;
}

// Looks the module up again, as DescribeAddress hands back just the name. Whatever fails here
// leaves the version line out and nothing else.
void printFaultVersion(const DebugEngine& e, uint64_t address, const SummaryOutput& out) {
    uint32_t index = 0;
    uint64_t base = 0;
    if (failed(e.getModuleByOffset(e.self, address, 0, &index, &base))) {
        return;
    }
    unsigned char info[kFixedFileInfoSize] = {};
    uint32_t infoSize = 0;
    // The item is a single backslash, the root block, which holds the fixed version data.
    if (failed(e.getModuleVersionInformation(e.self, index, base, "\\", info, kFixedFileInfoSize, &infoSize))) {
        return;
    }
    if (auto line = FormatFileVersion(info)) printText(out, *line);
}

void printFrames(const DebugEngine& e, const SummaryOutput& out) {
    // .ecxr switches the engine to the context stored with the exception, so it has to come before
    // the stack walk. If it fails, no frames are printed, since they would belong to some other
    // context.
    if (failed(e.execute(e.self, kOutputIgnore, ".ecxr", kExecuteNotLogged))) {
        return;
    }
    uint64_t offsets[kMaxFrames] = {};
    uint32_t filled = 0;
    if (failed(e.getStackTrace(e.self, offsets, kMaxFrames, &filled))) {
        return;
    }
    for (uint32_t i = 0; i < filled && i < kMaxFrames; ++i) {
        // An address without an acceptable module still gets its line, so the frames keep their
        // positions in the stack.
        if (!DescribeAddress(e, offsets[i], "frame=", out)) printText(out, "frame=unknown\n");
    }
}

// setResult comes from a call made while the arguments were evaluated, so the process or thread is
// already current when read runs. If either fails the id is 0, even if read stored something.
uint32_t systemId(EngineResult setResult, EngineResult (*read)(void*, uint32_t*), void* self) {
    uint32_t id = 0;
    if (failed(setResult) || failed(read(self, &id))) return 0;
    return id;
}

ExitCode summarizeOpened(const DebugEngine& e, const std::u16string& dumpPath, const SummaryOutput& out) {
    // The chain stops at the first failure and its order matters: options and paths are in place
    // before the dump is opened, and the engine finishes loading a dump only during the wait.
    if (failed(e.addEngineOptions(e.self, kEngineOptions)) || failed(e.setSymbolPath(e.self, "")) ||
        failed(e.setImagePath(e.self, "")) || failed(e.openDumpFileWide(e.self, dumpPath.c_str())) ||
        failed(e.waitForEvent(e.self, 0, kWaitTimeoutMs))) {
        return ExitCode::DumpNotOpened;
    }
    uint32_t type = 0, processId = 0, threadId = 0, used = 0;
    unsigned char extra[kExceptionInfoSize] = {};
    // A shorter record is refused because its missing fields would still be zero from the
    // initialisation and look like real values.
    if (failed(e.getLastEventInformation(e.self, &type, &processId, &threadId, extra, kExceptionInfoSize, &used)) ||
        type != kEventTypeException || used < kExceptionInfoSize) {
        return ExitCode::NoExceptionEvent;
    }
    // The event carries the engine's own ids. The system's ids can be asked for only after making
    // that process and thread current.
    const uint32_t pid = systemId(e.setCurrentProcessId(e.self, processId), e.getCurrentProcessSystemId, e.self);
    const uint32_t tid = systemId(e.setCurrentThreadId(e.self, threadId), e.getCurrentThreadSystemId, e.self);
    const ExceptionEvent exception = readException(extra);

    printLine(out, "pid=%" PRIu32 "\nthread=%" PRIu32 "\nexception=0x%08" PRIX32 "\n", pid, tid, exception.code);
    // 0xC0000409 is the status of a fail-fast, whose first parameter is the subcode: a parameter
    // of 7 prints 0x7.
    if (exception.code == 0xC0000409u && exception.numberParameters >= 1) {
        printLine(out, "fast_fail_subcode=0x%" PRIX64 "\n", exception.firstParameter);
    }
    // Without an accepted module name there is no fault line for a version to belong to.
    if (DescribeAddress(e, exception.address, "fault=", out)) {
        printFaultVersion(e, exception.address, out);
    }
    printFrames(e, out);
    return ExitCode::Ok;
}

}  // namespace

std::optional<std::string> AcceptModuleName(std::string_view imageName) {
    // Both separators count and the last one wins: "mixed\path/name.dll" is cut at the slash and
    // gives "name.dll". A path that ends in a separator leaves an empty name, which is rejected.
    const size_t cut = imageName.find_last_of("\\/");
    const std::string_view name = cut == std::string_view::npos ? imageName : imageName.substr(cut + 1);
    if (name.empty() || name.size() > kMaxNameChars || name.find_first_not_of(kNameChars) != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(name);
}

std::optional<std::string> FormatFileVersion(const unsigned char (&fixedInfo)[kFixedFileInfoSize]) {
    // VS_FIXEDFILEINFO: signature at 0, then the file version's most and least significant words at 8 and 12.
    if (readAt<uint32_t>(fixedInfo, 0) != 0xFEEF04BDu) {
        return std::nullopt;
    }
    // Each half holds two 16-bit numbers, the high one first: 0x00010002 and 0x00030004 give
    // 1.2.3.4.
    const uint32_t ms = readAt<uint32_t>(fixedInfo, 8);
    const uint32_t ls = readAt<uint32_t>(fixedInfo, 12);
    std::string line;
    appendf(line, "fault_version=%u.%u.%u.%u\n", unsigned(ms >> 16), unsigned(ms & 0xFFFF), unsigned(ls >> 16),
            unsigned(ls & 0xFFFF));
    return line;
}

ExitCode SummarizeDump(const DebugEngine& e, const std::u16string& dumpPath, const SummaryOutput& out) {
    // Each interface obtained is released on the way out, system objects first and the client last.
    struct Held {
        const DebugEngine& e;
        bool client = false, control = false, symbols = false, systemObjects = false;
        ~Held() {
            if (systemObjects) e.releaseSystemObjects(e.self);
            if (symbols) e.releaseSymbols(e.self);
            if (control) e.releaseControl(e.self);
            if (client) e.releaseClient(e.self);
        }
    } held{e};
    // Each flag is set from its own call's result and the chain stops at the first failure. If
    // querySymbols fails, the flags for control and client are set, and Held releases those two.
    if (!(held.client = !failed(e.createClient(e.self))) || !(held.control = !failed(e.queryControl(e.self))) ||
        !(held.symbols = !failed(e.querySymbols(e.self))) ||
        !(held.systemObjects = !failed(e.querySystemObjects(e.self)))) {
        return ExitCode::EngineUnavailable;
    }
    return summarizeOpened(e, dumpPath, out);
}

}  // namespace endwarden
