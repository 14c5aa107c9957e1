// Paths that a test script hands over in the environment as Linux paths, as Wine's programs see them (the
// Linux root is drive Z:).
#pragma once

#include <cstdlib>
#include <string>

namespace setup::test {

// Empty when the variable is not set.
inline std::wstring WinePathFromEnvironment(const char* variable) {
    const char* unixPath = std::getenv(variable);
    if (unixPath == nullptr || *unixPath == '\0') return {};
    std::wstring path = L"Z:";
    for (const char* p = unixPath; *p != '\0'; ++p) path += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    return path;
}

}  // namespace setup::test
