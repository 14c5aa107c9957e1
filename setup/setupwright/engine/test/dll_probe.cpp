// Loads msi.dll and wintrust.dll the way the installer programs do and checks that both came from the system
// folder and answer. Exit code 0 when they did; run beside planted DLLs of the same names.
#include <windows.h>
#include <wintrust.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "msi_api.h"
#include "payload.h"
#include "system_library.h"
#include "wide.h"

namespace {

bool FromSystemFolder(const wchar_t* name) {
    HMODULE module = GetModuleHandleW(name);
    wchar_t path[MAX_PATH] = {};
    if (!module || !GetModuleFileNameW(module, path, MAX_PATH)) return false;
    const std::wstring folder = setup::SystemFolder() + L"\\";
    return _wcsnicmp(path, folder.c_str(), folder.size()) == 0;
}

}  // namespace

int wmain() {
    DWORD length = 0;
    const UINT unknown = setup::SystemMsiApi().GetProductInfo(L"{00000000-0000-0000-0000-000000000001}",
                                                              L"VersionString", nullptr, &length);
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    uint32_t status = 0;
    setup::VerifyPayloadSignature(setup::FromWide(self), &status);
    const bool ok = setup::SystemMsiApiLoaded() && unknown == ERROR_UNKNOWN_PRODUCT &&
                    status == static_cast<uint32_t>(TRUST_E_NOSIGNATURE) && FromSystemFolder(L"msi.dll") &&
                    FromSystemFolder(L"wintrust.dll");
    std::printf("msi %u, wintrust 0x%08X, %s\n", unknown, status, ok ? "system folder" : "NOT from the system folder");
    return ok ? 0 : 1;
}
