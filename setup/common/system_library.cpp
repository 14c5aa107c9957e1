/*
 * Finds the system folder and loads DLLs from it by full path. The restriction of the process's
 * DLL search is tried once, and its remembered result decides how LoadSystemLibrary loads.
 */
#include "system_library.h"

namespace setup {
namespace {

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

// Looked up at run time: a static import would keep the program from starting where it is missing.
bool RestrictDllSearchToSystemFolder() {
    static const bool restricted = [] {
        auto set = ProcAddress<SetDefaultDllDirectoriesFunction>(GetModuleHandleW(L"kernel32.dll"),
                                                                 "SetDefaultDllDirectories");
        return set != nullptr && set(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
    }();
    return restricted;
}

}  // namespace

bool LimitDllSearchToSystemFolder() {
    const bool restricted = RestrictDllSearchToSystemFolder();
    SetDllDirectoryW(L"");
    return restricted;
}

std::wstring SystemFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    // On success the call returns the length without the terminator, otherwise the size needed
    // with it. If it asks for 300, the second call gets 300 units and returns 299. A failure
    // returns 0, and the resize below makes the folder empty.
    if (length >= folder.size()) {
        folder.assign(length, L'\0');
        length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
        if (length >= folder.size()) return {};
    }
    folder.resize(length);
    return folder;
}

HMODULE LoadSystemLibrary(const wchar_t* fileName) {
    std::wstring folder = SystemFolder();
    if (folder.empty()) return nullptr;
    std::wstring path = folder + L"\\" + fileName;
    // With flags 0 the load follows the process-wide search order set above.
    if (RestrictDllSearchToSystemFolder()) return LoadLibraryExW(path.c_str(), nullptr, 0);
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace setup
