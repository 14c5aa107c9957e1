// The few system calls the uninstaller's tests must answer themselves: message boxes (a test answers
// them), the start of the copy (Wine never shows an elevation prompt, so a refusal cannot happen there),
// the delayed deletes (Wine runs as administrator and never refuses them) and the GUID of the copy folder.
// system_calls.cpp passes them straight to Windows; test builds link a scripted stand-in instead.
#pragma once

#include <windows.h>
#include <shellapi.h>

namespace removewright::sys {

int ShowBox(const wchar_t* text, const wchar_t* caption, UINT style);  // MessageBoxW without owner
BOOL StartProgram(SHELLEXECUTEINFOW* info);                            // ShellExecuteExW
BOOL DeleteAtRestart(const wchar_t* path);                             // MoveFileExW, delay until reboot
HRESULT NewGuid(GUID* guid);                                           // CoCreateGuid
int FormatGuid(const GUID& guid, wchar_t* text, int capacity);         // StringFromGUID2

}  // namespace removewright::sys
