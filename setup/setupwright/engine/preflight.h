// The checks the window runs before it starts an installation run: conflicts that start-up found among
// existing installations, and for a per-user installation a folder that can be written. A block leaves its
// text in messageText and one install_preflight_blocked event.
#pragma once

#include <windows.h>

#include "install_context.h"
#include "msi_rules.h"

namespace setup {

// The file calls of the folder test, a seam for the tests.
struct PreflightFileApi {
    int(WINAPI* createDirectory)(HWND, LPCWSTR, const SECURITY_ATTRIBUTES*);
    DWORD(WINAPI* getFileAttributes)(LPCWSTR);
    UINT(WINAPI* getTempFileName)(LPCWSTR, LPCWSTR, UINT, LPWSTR);
    HANDLE(WINAPI* createFile)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI* deleteFile)(LPCWSTR);
};
const PreflightFileApi& SystemPreflightFileApi();

// True: the run may start.
bool RunPreflightChecks(InstallContext& context);
bool RunPreflightChecks(InstallContext& context, const EventWriter& events, const PreflightFileApi& files);

}  // namespace setup
