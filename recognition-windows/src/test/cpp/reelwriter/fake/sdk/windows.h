// What the shared Windows owner headers need from windows.h, for the linux test builds of the recorder: the
// COM and Media Foundation stand-ins, and the kernel calls of the handle owners. Those are declared only;
// nothing in these builds owns a kernel handle.
#pragma once

#include <cstdint>

#include "../mf_standins.h"

using BOOL = int;
using LONG = int32_t;
using HANDLE = void*;
using HMODULE = struct StandinModule*;
using HKEY = struct StandinKey*;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

DWORD GetLastError();
void SetLastError(DWORD error);
BOOL CloseHandle(HANDLE handle);
BOOL FindClose(HANDLE handle);
BOOL FreeLibrary(HMODULE module);
LONG RegCloseKey(HKEY key);
