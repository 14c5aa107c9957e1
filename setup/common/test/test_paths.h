// Paths and folder lookups the installer tests share.
#pragma once

#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "wide.h"
#endif

namespace setup::test {

// A full-path lookup for the folder rules that hands every path back as it is.
inline uint32_t UnchangedFullPath(const std::u16string& path, std::u16string& out) {
    out = path;
    return static_cast<uint32_t>(path.size());
}

#ifdef _WIN32
// The temporary folder as GetTempPathW gives it, with its trailing backslash.
inline std::u16string TempFolderPath() {
    wchar_t temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    return FromWide(temp, length < MAX_PATH ? length : 0);
}

// A path in the temporary folder that no other test process uses: "<temp>setup-<area>-<name>-<process id>".
inline std::u16string TestTempPath(const char16_t* area, const char16_t* name) {
    return TempFolderPath() + u"setup-" + area + u"-" + name + u"-" +
           FromWide(std::to_wstring(GetCurrentProcessId()).c_str());
}
#endif

}  // namespace setup::test
