// The minidump summary over the debugger engine. The engine's calls come through a function table: the
// program fills it from dbgeng.dll, tests from a scripted fake that can fail at any call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exit_codes.h"

namespace endwarden {

// Engine results are HRESULTs: negative means failed.
using EngineResult = int32_t;

constexpr uint32_t kEngineOptions = 0x1008;  // no network paths, no shell commands
constexpr uint32_t kWaitTimeoutMs = 2000;
constexpr uint32_t kEventTypeException = 2;
constexpr uint32_t kExceptionInfoSize = 160;  // the exception record as the engine lays it out, padded
constexpr uint32_t kImageNameChars = 260;
constexpr uint32_t kFixedFileInfoSize = 52;
constexpr uint32_t kMaxFrames = 24;
constexpr uint32_t kOutputIgnore = 3;
constexpr uint32_t kExecuteNotLogged = 2;

struct DebugEngine {
    void* self;
    // Interfaces, obtained in this order and released in the reverse one (system objects first).
    EngineResult (*createClient)(void* self);
    EngineResult (*queryControl)(void* self);
    EngineResult (*querySymbols)(void* self);
    EngineResult (*querySystemObjects)(void* self);
    void (*releaseSystemObjects)(void* self);
    void (*releaseSymbols)(void* self);
    void (*releaseControl)(void* self);
    void (*releaseClient)(void* self);
    // Calls, each one engine method.
    EngineResult (*addEngineOptions)(void* self, uint32_t options);
    EngineResult (*setSymbolPath)(void* self, const char* path);
    EngineResult (*setImagePath)(void* self, const char* path);
    EngineResult (*openDumpFileWide)(void* self, const char16_t* path);
    EngineResult (*waitForEvent)(void* self, uint32_t flags, uint32_t timeoutMs);
    EngineResult (*getLastEventInformation)(void* self, uint32_t* type, uint32_t* processId, uint32_t* threadId,
                                            void* extra, uint32_t extraSize, uint32_t* extraUsed);
    EngineResult (*setCurrentProcessId)(void* self, uint32_t id);
    EngineResult (*setCurrentThreadId)(void* self, uint32_t id);
    EngineResult (*getCurrentProcessSystemId)(void* self, uint32_t* id);
    EngineResult (*getCurrentThreadSystemId)(void* self, uint32_t* id);
    EngineResult (*getModuleByOffset)(void* self, uint64_t offset, uint32_t startIndex, uint32_t* index,
                                      uint64_t* base);
    EngineResult (*getModuleImageName)(void* self, uint32_t index, uint64_t base, char* buffer, uint32_t chars,
                                       uint32_t* nameSize);
    EngineResult (*getModuleVersionInformation)(void* self, uint32_t index, uint64_t base, const char* item,
                                                void* buffer, uint32_t size, uint32_t* infoSize);
    EngineResult (*execute)(void* self, uint32_t outputControl, const char* command, uint32_t flags);
    // The instruction offsets of up to `capacity` frames of the current context's stack.
    EngineResult (*getStackTrace)(void* self, uint64_t* instructionOffsets, uint32_t capacity, uint32_t* filled);
};

// The file name of a module's image name (after its last backslash or slash), accepted only with 1 to 100
// characters of letters, digits, '_', '.' and '-'.
std::optional<std::string> AcceptModuleName(std::string_view imageName);

// "fault_version=a.b.c.d\n" from the 52-byte fixed version block; nothing without its signature 0xFEEF04BD.
std::optional<std::string> FormatFileVersion(const unsigned char (&fixedInfo)[kFixedFileInfoSize]);

// Where the summary's lines go, each one as soon as it is known: the program writes them to its standard
// output at once, so a later failure of the engine still leaves the lines before it.
struct SummaryOutput {
    void* self;
    void (*write)(void* self, std::string_view text);
};

// Runs the summary of one dump and writes its lines to `out`; the result is the program's exit code.
// Nothing is written unless the first three lines can be; those three come in one piece.
ExitCode SummarizeDump(const DebugEngine& engine, const std::u16string& dumpPath, const SummaryOutput& out);

}  // namespace endwarden
