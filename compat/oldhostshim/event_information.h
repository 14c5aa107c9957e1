// EventSetInformation over advapi32's own, when the running Windows has it (Windows 7 does not).
#pragma once

#include <windows.h>
#include <evntprov.h>

namespace oldhostshim {

using EventSetInformationFn = ULONG(WINAPI*)(REGHANDLE, EVENT_INFO_CLASS, PVOID, ULONG);

// Loader: LoadedModule(name) gives an already loaded module or null, Function(module, name) an export or null.
template <class Loader>
ULONG EventSetInformationThrough(const Loader& loader, REGHANDLE handle, EVENT_INFO_CLASS info_class, PVOID information,
                                 ULONG length) {
    // Only a process that already uses event tracing has advapi32 loaded; the shim never loads it for it.
    HMODULE advapi = loader.LoadedModule(L"advapi32.dll");
    if (advapi == nullptr) {
        return ERROR_SUCCESS;
    }
    auto set_information = reinterpret_cast<EventSetInformationFn>(
        reinterpret_cast<void*>(loader.Function(advapi, "EventSetInformation")));
    if (set_information == nullptr) {
        // Windows 7: providers there run without the optional information, so there is nothing to report.
        return ERROR_SUCCESS;
    }
    return set_information(handle, info_class, information, length);
}

struct SystemLoader {
    HMODULE LoadedModule(const wchar_t* name) const { return GetModuleHandleW(name); }
    FARPROC Function(HMODULE module, const char* name) const { return GetProcAddress(module, name); }
};

}  // namespace oldhostshim
