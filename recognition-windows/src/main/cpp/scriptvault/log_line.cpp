/*
 * Formats a tagged head, the caller's printf-style message and a newline onto standard error, with
 * three separate writes per line.
 */
#include "scriptvault/log_line.h"

#include <cstdarg>
#include <cstdio>

namespace scriptvault {
namespace {

constexpr const char* kTag = "WindowsLuaJni";

void writeLine(const char* head, const char* format, va_list args) {
    // The head is itself a format string and must contain one %s, for the tag.
    std::fprintf(stderr, head, kTag);
    std::vfprintf(stderr, format, args);
    std::fputs("\n", stderr);
}

}  // namespace

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine("[ERROR] %s: ", format, args);
    va_end(args);
}

void logDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine("[DEBUG] %s: ", format, args);
    va_end(args);
}

}  // namespace scriptvault
