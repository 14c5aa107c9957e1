// The dark title bar of the installer window. The Desktop Window Manager library is looked up at run time
// from the system folder; where it or its function is missing the title bar keeps the system's look.
#pragma once

#include <windows.h>

namespace setup {

// The attribute that asks for the dark title bar (DWMWA_USE_IMMERSIVE_DARK_MODE).
inline constexpr DWORD kDarkModeAttribute = 20;

using DwmSetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// The calls that reach the library, replaceable in tests.
struct DwmLibraryCalls {
    HMODULE (*load)(const wchar_t* fileName);
    DwmSetWindowAttributeFunction (*find)(HMODULE module);
    void (*release)(HMODULE module);
};
extern const DwmLibraryCalls kSystemDwmLibraryCalls;

// Asks for the dark title bar, ignoring the answer. False when the library or the function is missing.
bool ApplyDarkTitleBar(HWND window, const DwmLibraryCalls& calls = kSystemDwmLibraryCalls);

}  // namespace setup
