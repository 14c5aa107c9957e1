#!/usr/bin/env python3
"""Checks oldhostshim.dll's export and import tables against the library's interface, written out here
independently of the .def that builds it.

  export_table_test.py PE_TABLES_SCRIPT OBJDUMP DLL
"""
import importlib.util
import sys

KERNEL32 = """
AcquireSRWLockExclusive CloseHandle CreateDirectoryA CreateDirectoryW CreateFileMappingW CreateFileW DebugBreak
DeleteFileW FindClose FindFirstFileW FindNextFileW FormatMessageA FormatMessageW FreeLibrary GetCurrentProcess
GetCurrentProcessId GetCurrentProcessorNumber GetCurrentThread GetCurrentThreadId GetEnvironmentVariableA
GetFileAttributesA GetFileAttributesExW GetFileAttributesW GetFileInformationByHandleEx GetFileSizeEx
GetFinalPathNameByHandleW GetLastError GetLocaleInfoEx GetLogicalProcessorInformation
GetLogicalProcessorInformationEx GetModuleFileNameA GetModuleFileNameW GetModuleHandleA GetModuleHandleExW
GetModuleHandleW GetProcAddress GetProcessHeap GetSystemInfo GetSystemTimeAsFileTime HeapAlloc HeapFree
InitOnceBeginInitialize InitOnceComplete InitializeConditionVariable InitializeSListHead InitializeSRWLock
IsDebuggerPresent IsProcessorFeaturePresent LoadLibraryExW LocalFree MapViewOfFile MultiByteToWideChar
OutputDebugStringA OutputDebugStringW QueryPerformanceCounter ReadFile ReleaseSRWLockExclusive RemoveDirectoryW
RtlCaptureContext RtlLookupFunctionEntry RtlVirtualUnwind SetFilePointerEx SetLastError SetThreadGroupAffinity
SetUnhandledExceptionFilter Sleep SleepConditionVariableSRW TerminateProcess UnhandledExceptionFilter
UnmapViewOfFile VerSetConditionMask VerifyVersionInfoW VirtualAlloc WaitForSingleObject WakeAllConditionVariable
WakeConditionVariable WideCharToMultiByte
""".split()
ADVAPI32 = ["EventRegister", "EventUnregister", "EventWriteTransfer"]
IMPLEMENTED = ["CreateFile2", "EventSetInformation", "GetSystemTimePreciseAsFileTime",
               "PathCchRemoveBackslash", "PathCchRemoveFileSpec"]
# Ordinals that importers built against the shim may rely on.
KNOWN_ORDINALS = {
    "CreateFile2": 5, "EventRegister": 10, "EventSetInformation": 11, "EventUnregister": 12,
    "EventWriteTransfer": 13, "GetSystemTimePreciseAsFileTime": 45, "InitOnceBeginInitialize": 48,
    "InitOnceComplete": 49, "InitializeConditionVariable": 50, "PathCchRemoveBackslash": 61,
    "PathCchRemoveFileSpec": 62,
}
# What the five implemented functions are built on; nothing else may be imported.
IMPORTS = {
    "kernel32.dll": {"CreateFileW", "SetLastError", "GetModuleHandleW", "GetProcAddress", "GetSystemTimeAsFileTime"},
    "shlwapi.dll": {"PathIsRootW", "PathRemoveFileSpecW"},
}


def main():
    pe_tables, objdump, dll = sys.argv[1:4]
    spec = importlib.util.spec_from_file_location("pe_tables", pe_tables)
    pe = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(pe)
    tables = pe.read_tables(objdump, dll)
    failures = []

    def expect(condition, message):
        if not condition:
            failures.append(message)

    assert len(KERNEL32) == 77 and len(set(KERNEL32 + ADVAPI32 + IMPLEMENTED)) == 85
    expect(tables["dll_name"] == "oldhostshim.dll", f"module name {tables['dll_name']!r}")
    expect(tables["ordinal_base"] == 1, f"ordinal base {tables['ordinal_base']}")
    exports = {e["name"]: e for e in tables["exports"]}
    expect(len(tables["exports"]) == 85 == len(exports), f"{len(tables['exports'])} named exports")
    expect(len(tables.get("address_table", [])) == 85,
           f"{len(tables.get('address_table', []))} address table entries (exports by ordinal alone?)")

    # Byte order of the names: upper case before lower case.
    in_order = sorted(KERNEL32 + ADVAPI32 + IMPLEMENTED, key=lambda n: n.encode())
    for ordinal, name in enumerate(in_order, start=1):
        e = exports.get(name)
        if e is None:
            failures.append(f"missing export {name}")
            continue
        expect(e["ordinal"] == ordinal, f"{name}: ordinal {e['ordinal']}, expected {ordinal}")
        if name in KERNEL32 or name in ADVAPI32:
            target = ("KERNEL32." if name in KERNEL32 else "ADVAPI32.") + name
            expect(e["forward"] == target, f"{name}: forwards to {e['forward']!r}, expected {target!r}")
        else:
            expect(e["forward"] is None, f"{name}: forwards to {e['forward']!r}, expected code of the library")
    for name in sorted(set(exports) - set(in_order)):
        failures.append(f"unexpected export {name}")
    for name, ordinal in KNOWN_ORDINALS.items():
        expect(exports.get(name, {}).get("ordinal") == ordinal, f"{name} is not ordinal {ordinal}")

    imports = {dll.lower(): set(names) for dll, names in tables["imports"].items()}
    expect(set(imports) == set(IMPORTS), f"imports from {sorted(tables['imports'])}")
    for dll_name, allowed in IMPORTS.items():
        got = imports.get(dll_name, set())
        expect(got <= allowed, f"{dll_name}: unexpected imports {sorted(got - allowed)}")
        expect(got, f"{dll_name}: nothing imported")
    loaders = sorted(n for names in imports.values() for n in names if n.startswith("LoadLibrary"))
    expect(not loaders, f"imports {loaders}")

    return pe.report(dll, failures, f"85 exports (80 forwarders, 5 implemented), imports {sorted(tables['imports'])}")


if __name__ == "__main__":
    sys.exit(main())
