// DLLs the installer programs reach at run time are loaded from the system folder by full path: a program
// run from a downloads folder (also elevated) must never pick up a planted DLL of the same name.
#pragma once

#include <windows.h>

#include <string>

namespace setup {

// GetSystemDirectoryW, asked again with a larger buffer when the first is too small; empty on failure.
std::wstring SystemFolder();

// Limits the process's DLL search to the system folder where SetDefaultDllDirectories exists (Windows 7 has it
// only with an update; looked up at run time so the program still starts without it), and takes the current
// folder out of the search either way. Each program calls it first in wWinMain. True when the search is limited.
bool LimitDllSearchToSystemFolder();

// Loads `fileName` from the system folder. Where SetDefaultDllDirectories exists (Windows 7 only with an
// update) it first restricts the process's DLL search to the system folder; without it the load uses
// LOAD_WITH_ALTERED_SEARCH_PATH, so the DLL's own dependencies are searched from the system folder as well,
// not from the program's folder. Null on failure (GetLastError tells why).
HMODULE LoadSystemLibrary(const wchar_t* fileName);

// GetProcAddress cast to the function's type.
template <class Function>
Function ProcAddress(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace setup
