// A test-only DLL that takes its Windows functions from oldhostshim.dll alone, as the library the shim is
// made for does. It is linked like the shim, without the C runtime, so every import it has is the shim's.
#include <windows.h>
#include <evntprov.h>
#include <pathcch.h>

#include "shim_importer.h"

extern "C" {

BOOL WINAPI ImporterDllEntry(HINSTANCE, DWORD, LPVOID) { return TRUE; }

__declspec(dllexport) void WINAPI RunShimImports(ShimImportRun* run) {
    run->process_id = GetCurrentProcessId();

    CREATEFILE2_EXTENDED_PARAMETERS params;
    params.dwSize = sizeof params;
    params.dwFileAttributes = 0;
    params.dwFileFlags = FILE_FLAG_DELETE_ON_CLOSE;
    params.dwSecurityQosFlags = 0;
    params.lpSecurityAttributes = nullptr;
    params.hTemplateFile = nullptr;
    HANDLE file =
        CreateFile2(run->scratch_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW, &params);
    run->file_opened = file != INVALID_HANDLE_VALUE;
    run->attributes_while_open = GetFileAttributesW(run->scratch_path);
    if (run->file_opened) {
        CloseHandle(file);
    }
    run->attributes_after_close = GetFileAttributesW(run->scratch_path);

    run->event_result = EventSetInformation(0, EventProviderBinaryTrackInfo, nullptr, 0);
    GetSystemTimePreciseAsFileTime(&run->precise_time);
    run->backslash_result = PathCchRemoveBackslash(run->backslash_path, ARRAYSIZE(run->backslash_path));
    run->file_spec_result = PathCchRemoveFileSpec(run->file_spec_path, ARRAYSIZE(run->file_spec_path));
}

}  // extern "C"
