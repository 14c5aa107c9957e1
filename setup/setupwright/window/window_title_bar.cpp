#include "window_title_bar.h"

#include "system_library.h"

namespace setup {

namespace {

HMODULE LoadFromSystemFolder(const wchar_t* fileName) { return LoadSystemLibrary(fileName); }

DwmSetWindowAttributeFunction FindSetWindowAttribute(HMODULE module) {
    return ProcAddress<DwmSetWindowAttributeFunction>(module, "DwmSetWindowAttribute");
}

void Release(HMODULE module) { FreeLibrary(module); }

}  // namespace

const DwmLibraryCalls kSystemDwmLibraryCalls{LoadFromSystemFolder, FindSetWindowAttribute, Release};

bool ApplyDarkTitleBar(HWND window, const DwmLibraryCalls& calls) {
    // By full path from the system folder: loaded by name, a program started from a downloads folder could
    // pick up a planted dwmapi.dll where the search is not yet restricted to the system folder.
    HMODULE library = calls.load(L"dwmapi.dll");
    if (library == nullptr) return false;
    DwmSetWindowAttributeFunction set = calls.find(library);
    if (set != nullptr) {
        const BOOL dark = TRUE;
        set(window, kDarkModeAttribute, &dark, sizeof(dark));
    }
    calls.release(library);
    return set != nullptr;
}

}  // namespace setup
