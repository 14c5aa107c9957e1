/*
 * Supplies a copy of the system's Windows Installer table in which only the product enumeration is
 * replaced. The replacement lists all products through the real call and picks out the wanted code
 * itself.
 */
#include "wine_msi.h"

#include <cwchar>

namespace setup::test {
namespace {

UINT WINAPI FilteredEnumProductsEx(LPCWSTR productCode, LPCWSTR userSid, DWORD contexts, DWORD index, WCHAR* code,
                                   MSIINSTALLCONTEXT* context, LPWSTR sid, LPDWORD sidLength) {
    const MsiApi& real = SystemMsiApi();
    if (productCode == nullptr)
        return real.EnumProductsEx(nullptr, userSid, contexts, index, code, context, sid, sidLength);
    const DWORD sidRoom = sidLength ? *sidLength : 0;
    DWORD seen = 0;
    for (DWORD k = 0;; ++k) {
        WCHAR found[39] = {};
        // The call overwrites the length with what it used, so the caller's room is restored
        // before each try.
        if (sidLength) *sidLength = sidRoom;
        const UINT result = real.EnumProductsEx(nullptr, userSid, contexts, k, found, context, sid, sidLength);
        if (result != ERROR_SUCCESS) return result;
        // The count rises only on a match: with index 1 the first match is passed over and the
        // second returned.
        if (_wcsicmp(found, productCode) != 0 || seen++ != index) continue;
        if (code) std::wmemcpy(code, found, 39);
        return ERROR_SUCCESS;
    }
}

MsiApi Make() {
    MsiApi api = SystemMsiApi();
    api.EnumProductsEx = &FilteredEnumProductsEx;
    return api;
}

}  // namespace

const MsiApi& WineFilteredMsiApi() {
    static const MsiApi api = Make();
    return api;
}

}  // namespace setup::test
