// Diagnostic lines on standard error: "[ERROR] WindowsLuaJni: " or "[DEBUG] WindowsLuaJni: ", the message, "\n".
#pragma once

namespace scriptvault {

void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace scriptvault
