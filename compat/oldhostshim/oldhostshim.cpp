// The five functions that Windows 7 lacks, over calls it has. The other exports are forwarders in the .def.
// Linked without the C runtime: nothing here may need it (no memset or memcpy, no exceptions, no static
// constructors); the linker reports any such call as unresolved.
#include <windows.h>
#include <evntprov.h>
#include <shlwapi.h>

#include "create_file2_flags.h"
#include "event_information.h"
#include "path_terminator.h"

using oldhostshim::FindPathTerminator;

// The structure's size on 64-bit Windows; a caller that passes less has filled in an older or wrong layout.
static_assert(sizeof(CREATEFILE2_EXTENDED_PARAMETERS) == 32);

// The SDK headers declare the five as imports, so they are defined under names of ours and the .def maps them.
extern "C" {

BOOL WINAPI ShimDllEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }

HANDLE WINAPI ShimCreateFile2(LPCWSTR file_name, DWORD desired_access, DWORD share_mode, DWORD creation_disposition,
                              LPCREATEFILE2_EXTENDED_PARAMETERS params) {
    if (params == nullptr) {
        return CreateFileW(file_name, desired_access, share_mode, nullptr, creation_disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
    if (params->dwSize < sizeof(CREATEFILE2_EXTENDED_PARAMETERS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DWORD flags_and_attributes = oldhostshim::CreateFile2FlagsAndAttributes(
        params->dwFileAttributes, params->dwFileFlags, params->dwSecurityQosFlags);
    return CreateFileW(file_name, desired_access, share_mode, params->lpSecurityAttributes, creation_disposition,
                       flags_and_attributes, params->hTemplateFile);
}

ULONG WINAPI ShimEventSetInformation(REGHANDLE handle, EVENT_INFO_CLASS info_class, PVOID information, ULONG length) {
    return oldhostshim::EventSetInformationThrough(oldhostshim::SystemLoader{}, handle, info_class, information,
                                                   length);
}

// Windows 7 has no finer clock for the wall time; callers get the ordinary system time.
VOID WINAPI ShimGetSystemTimePreciseAsFileTime(LPFILETIME time) { GetSystemTimeAsFileTime(time); }

HRESULT WINAPI ShimPathCchRemoveBackslash(PWSTR path, size_t size) {
    size_t end = 0;
    if (!FindPathTerminator(path, size, &end)) {
        return E_INVALIDARG;
    }
    if (end == 0 || path[end - 1] != L'\\') {
        return S_FALSE;
    }
    // "C:\" without its backslash would name the drive's current folder instead of its root.
    if (PathIsRootW(path)) {
        return S_FALSE;
    }
    path[end - 1] = L'\0';
    return S_OK;
}

HRESULT WINAPI ShimPathCchRemoveFileSpec(PWSTR path, size_t size) {
    size_t end = 0;
    if (!FindPathTerminator(path, size, &end)) {
        return E_INVALIDARG;
    }
    if (end == 0) {
        return S_FALSE;
    }
    return PathRemoveFileSpecW(path) ? S_OK : S_FALSE;
}

}  // extern "C"
