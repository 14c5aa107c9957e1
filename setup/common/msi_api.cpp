/*
 * Builds the table of Windows Installer functions at run time. The first call of either accessor
 * runs Load, which looks up each export and puts a fallback with the same signature in a slot
 * whose export is not found. Callers can therefore call through the table without testing for
 * null, and see a missing function as an ordinary installer error. The table and the flag that
 * says whether it is complete are filled together and kept for the life of the process.
 */
#include "msi_api.h"

#include "system_library.h"

namespace setup {
namespace {

constexpr UINT kServiceUnreachable = ERROR_INSTALL_SERVICE_FAILURE;

UINT WINAPI MissingInstallProduct(LPCWSTR, LPCWSTR) { return kServiceUnreachable; }
UINT WINAPI MissingConfigureProductEx(LPCWSTR, int, INSTALLSTATE, LPCWSTR) { return kServiceUnreachable; }
UINT WINAPI MissingEnumRelatedProducts(LPCWSTR, DWORD, DWORD, LPWSTR) { return kServiceUnreachable; }
UINT WINAPI MissingEnumProductsEx(LPCWSTR, LPCWSTR, DWORD, DWORD, WCHAR*, MSIINSTALLCONTEXT*, LPWSTR, LPDWORD) {
    return kServiceUnreachable;
}
UINT WINAPI MissingGetProductInfo(LPCWSTR, LPCWSTR, LPWSTR, LPDWORD) { return kServiceUnreachable; }
UINT WINAPI MissingGetProductInfoEx(LPCWSTR, LPCWSTR, MSIINSTALLCONTEXT, LPCWSTR, LPWSTR, LPDWORD) {
    return kServiceUnreachable;
}
UINT WINAPI MissingEnableLog(DWORD, LPCWSTR, DWORD) { return kServiceUnreachable; }
// This function returns a UI level rather than an error code, so the fallback cannot report a
// failure as the others do.
INSTALLUILEVEL WINAPI MissingSetInternalUI(INSTALLUILEVEL, HWND*) { return INSTALLUILEVEL_NOCHANGE; }
UINT WINAPI MissingSetExternalUIRecord(INSTALLUI_HANDLER_RECORD, DWORD, LPVOID, PINSTALLUI_HANDLER_RECORD) {
    return kServiceUnreachable;
}
int WINAPI MissingRecordGetInteger(MSIHANDLE, UINT) { return MSI_NULL_INTEGER; }

struct LoadedMsi {
    MsiApi api;
    bool complete;
};

template <class Function>
bool Resolve(HMODULE module, const char* name, Function& slot, Function missing) {
    // ProcAddress gives null for a null module, so a failed load of the library fills every slot
    // with its fallback.
    slot = ProcAddress<Function>(module, name);
    if (slot != nullptr) return true;
    slot = missing;
    return false;
}

LoadedMsi Load() {
    // Kept loaded for the life of the process: the table's pointers point into it.
    HMODULE module = LoadSystemLibrary(L"msi.dll");
    LoadedMsi loaded{};
    bool all = module != nullptr;
    // The results are joined with &= and not &&, which would stop at the first failure and leave
    // the later slots null.
    all &= Resolve(module, "MsiInstallProductW", loaded.api.InstallProduct, &MissingInstallProduct);
    all &= Resolve(module, "MsiConfigureProductExW", loaded.api.ConfigureProductEx, &MissingConfigureProductEx);
    all &= Resolve(module, "MsiEnumRelatedProductsW", loaded.api.EnumRelatedProducts, &MissingEnumRelatedProducts);
    all &= Resolve(module, "MsiEnumProductsExW", loaded.api.EnumProductsEx, &MissingEnumProductsEx);
    all &= Resolve(module, "MsiGetProductInfoW", loaded.api.GetProductInfo, &MissingGetProductInfo);
    all &= Resolve(module, "MsiGetProductInfoExW", loaded.api.GetProductInfoEx, &MissingGetProductInfoEx);
    all &= Resolve(module, "MsiEnableLogW", loaded.api.EnableLog, &MissingEnableLog);
    all &= Resolve(module, "MsiSetInternalUI", loaded.api.SetInternalUI, &MissingSetInternalUI);
    all &= Resolve(module, "MsiSetExternalUIRecord", loaded.api.SetExternalUIRecord, &MissingSetExternalUIRecord);
    all &= Resolve(module, "MsiRecordGetInteger", loaded.api.RecordGetInteger, &MissingRecordGetInteger);
    loaded.complete = all;
    return loaded;
}

const LoadedMsi& Loaded() {
    // A function-local static is initialised once, even when several threads arrive together, so
    // both accessors see the same result.
    static const LoadedMsi loaded = Load();
    return loaded;
}

}  // namespace

const MsiApi& SystemMsiApi() { return Loaded().api; }
bool SystemMsiApiLoaded() { return Loaded().complete; }

}  // namespace setup
