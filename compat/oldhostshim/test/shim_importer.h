// What the test importer DLL does with the shim's exports, in and out of one call.
#pragma once

#include <windows.h>

struct ShimImportRun {
    // Filled in by the caller.
    wchar_t scratch_path[MAX_PATH];  // a file that does not exist yet
    wchar_t backslash_path[32];      // given to PathCchRemoveBackslash
    wchar_t file_spec_path[32];      // given to PathCchRemoveFileSpec
    // Filled in by RunShimImports.
    DWORD process_id;
    BOOL file_opened;
    DWORD attributes_while_open;
    DWORD attributes_after_close;
    ULONG event_result;
    FILETIME precise_time;
    HRESULT backslash_result;
    HRESULT file_spec_result;
};

using RunShimImportsFn = void(WINAPI*)(ShimImportRun*);
