/*
 * Forwards each call unchanged, so results and last error reach the caller as Windows left them.
 */
#include "system_calls.h"

#include <objbase.h>

namespace removewright::sys {

int ShowBox(const wchar_t* text, const wchar_t* caption, UINT style) {
    return MessageBoxW(nullptr, text, caption, style);
}

BOOL StartProgram(SHELLEXECUTEINFOW* info) { return ShellExecuteExW(info); }

// No target means delete. A folder must be empty by then, so its file has to be registered first.
BOOL DeleteAtRestart(const wchar_t* path) { return MoveFileExW(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT); }

HRESULT NewGuid(GUID* guid) { return CoCreateGuid(guid); }

int FormatGuid(const GUID& guid, wchar_t* text, int capacity) { return StringFromGUID2(guid, text, capacity); }

}  // namespace removewright::sys
