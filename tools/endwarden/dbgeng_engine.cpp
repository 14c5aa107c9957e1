/*
 * Fills the summary's function table with calls into the Windows debugger engine.
 * RunMinidumpSummary loads dbgeng.dll by its full system path, finds DebugCreate in it and passes
 * SummarizeDump a copy of the table whose self points to an Engine on its own stack. The table
 * entries turn self back into that Engine and forward to the interface pointers it holds, so
 * createClient has to succeed before the three queries, and these before the calls that use their
 * interfaces. SummarizeDump releases what it obtained before it returns, while the library object
 * is still in scope.
 */
#include "dbgeng_engine.h"

#include <windows.h>
// The interface ids are defined here rather than linked: nothing may import the engine's library.
#include <initguid.h>
#include <dbgeng.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "dump_summary.h"
#include "win32_handles.h"

namespace endwarden {
namespace {

// The summary reads the exception record at these literal offsets without including the Windows
// headers, so a different layout has to stop the build here rather than give misread fields.
static_assert(offsetof(EXCEPTION_RECORD64, ExceptionCode) == 0);
static_assert(offsetof(EXCEPTION_RECORD64, ExceptionAddress) == 16);
static_assert(offsetof(EXCEPTION_RECORD64, NumberParameters) == 24);
static_assert(offsetof(EXCEPTION_RECORD64, ExceptionInformation) == 32);
// The 152-byte record and a 4-byte first-chance flag make 156 bytes, padded to 160 for 8-byte
// alignment.
static_assert(sizeof(DEBUG_LAST_EVENT_INFO_EXCEPTION) == kExceptionInfoSize);
static_assert(sizeof(VS_FIXEDFILEINFO) == kFixedFileInfoSize);

using DebugCreateFn = HRESULT(STDAPICALLTYPE*)(REFIID, PVOID*);

// The state behind the table's self. The interface pointers are owned references, null until
// obtained; there is no destructor, so the table's release entries have to run.
struct Engine {
    DebugCreateFn debugCreate = nullptr;
    IDebugClient4* client = nullptr;
    IDebugControl* control = nullptr;
    IDebugSymbols2* symbols = nullptr;
    IDebugSystemObjects* systemObjects = nullptr;
};

Engine& of(void* self) { return *static_cast<Engine*>(self); }

// Takes the pointer by reference to null it after the release, so a second call, or one for an
// interface never obtained, does nothing.
template <class T>
void drop(T*& p) {
    if (p != nullptr) p->Release();
    p = nullptr;
}

// The entries are matched to DebugEngine's members by position alone. Several neighbours share a
// signature (setSymbolPath and setImagePath, the four releases), so swapping two of them would
// still compile. self stays null here and is set in a copy.
const DebugEngine kDbgEng = {
    nullptr,
    [](void* s) -> EngineResult {
        return of(s).debugCreate(IID_IDebugClient4, reinterpret_cast<void**>(&of(s).client));
    },
    [](void* s) -> EngineResult {
        return of(s).client->QueryInterface(IID_IDebugControl, reinterpret_cast<void**>(&of(s).control));
    },
    [](void* s) -> EngineResult {
        return of(s).client->QueryInterface(IID_IDebugSymbols2, reinterpret_cast<void**>(&of(s).symbols));
    },
    [](void* s) -> EngineResult {
        return of(s).client->QueryInterface(IID_IDebugSystemObjects, reinterpret_cast<void**>(&of(s).systemObjects));
    },
    [](void* s) { drop(of(s).systemObjects); },
    [](void* s) { drop(of(s).symbols); },
    [](void* s) { drop(of(s).control); },
    [](void* s) { drop(of(s).client); },
    [](void* s, uint32_t options) -> EngineResult { return of(s).control->AddEngineOptions(options); },
    [](void* s, const char* path) -> EngineResult { return of(s).symbols->SetSymbolPath(path); },
    [](void* s, const char* path) -> EngineResult { return of(s).symbols->SetImagePath(path); },
    [](void* s, const char16_t* path) -> EngineResult {
        // The cast holds because wchar_t has 16 bits on Windows; the 0 means that no open file
        // handle is passed, just the name.
        return of(s).client->OpenDumpFileWide(reinterpret_cast<PCWSTR>(path), 0);
    },
    [](void* s, uint32_t flags, uint32_t timeoutMs) -> EngineResult {
        return of(s).control->WaitForEvent(flags, timeoutMs);
    },
    [](void* s, uint32_t* type, uint32_t* processId, uint32_t* threadId, void* extra, uint32_t extraSize,
       uint32_t* extraUsed) -> EngineResult {
        // ULONG is unsigned long, a different type from uint32_t, so the engine writes to locals
        // that are then copied out. They start at 0 for the case that the engine fails without
        // setting them.
        ULONG t = 0, p = 0, th = 0, used = 0;
        const HRESULT hr =
            of(s).control->GetLastEventInformation(&t, &p, &th, extra, extraSize, &used, nullptr, 0, nullptr);
        *type = t;
        *processId = p;
        *threadId = th;
        *extraUsed = used;
        return hr;
    },
    [](void* s, uint32_t id) -> EngineResult { return of(s).systemObjects->SetCurrentProcessId(id); },
    [](void* s, uint32_t id) -> EngineResult { return of(s).systemObjects->SetCurrentThreadId(id); },
    [](void* s, uint32_t* id) -> EngineResult {
        ULONG v = 0;
        const HRESULT hr = of(s).systemObjects->GetCurrentProcessSystemId(&v);
        *id = v;
        return hr;
    },
    [](void* s, uint32_t* id) -> EngineResult {
        ULONG v = 0;
        const HRESULT hr = of(s).systemObjects->GetCurrentThreadSystemId(&v);
        *id = v;
        return hr;
    },
    [](void* s, uint64_t offset, uint32_t startIndex, uint32_t* index, uint64_t* base) -> EngineResult {
        ULONG i = 0;
        ULONG64 b = 0;
        const HRESULT hr = of(s).symbols->GetModuleByOffset(offset, startIndex, &i, &b);
        *index = i;
        *base = b;
        return hr;
    },
    [](void* s, uint32_t index, uint64_t base, char* buffer, uint32_t chars, uint32_t* nameSize) -> EngineResult {
        ULONG size = 0;
        // Of the three names the engine can give, just the image name is requested; the null
        // buffers skip the module name and the loaded image name.
        const HRESULT hr =
            of(s).symbols->GetModuleNames(index, base, buffer, chars, &size, nullptr, 0, nullptr, nullptr, 0, nullptr);
        *nameSize = size;
        return hr;
    },
    [](void* s, uint32_t index, uint64_t base, const char* item, void* buffer, uint32_t size,
       uint32_t* infoSize) -> EngineResult {
        ULONG used = 0;
        const HRESULT hr = of(s).symbols->GetModuleVersionInformation(index, base, item, buffer, size, &used);
        *infoSize = used;
        return hr;
    },
    [](void* s, uint32_t outputControl, const char* command, uint32_t flags) -> EngineResult {
        return of(s).control->Execute(outputControl, command, flags);
    },
    [](void* s, uint64_t* instructionOffsets, uint32_t capacity, uint32_t* filled) -> EngineResult {
        DEBUG_STACK_FRAME frames[kMaxFrames] = {};
        ULONG count = 0;
        // Keeps the engine within the local array whatever the caller asks for: a capacity of 100
        // becomes 24, one of 10 stays 10.
        const ULONG ask = capacity < kMaxFrames ? capacity : kMaxFrames;
        // Three zero offsets start the walk from the current context's own registers, which is why
        // the summary selects the exception's context first.
        const HRESULT hr = of(s).control->GetStackTrace(0, 0, 0, frames, ask, &count);
        if (SUCCEEDED(hr)) {
            if (count > ask) count = ask;
            for (ULONG i = 0; i < count; ++i) instructionOffsets[i] = frames[i].InstructionOffset;
            *filled = count;
        }
        return hr;
    },
};

}  // namespace

ExitCode RunMinidumpSummary(const std::u16string& dumpPath) {
    wchar_t systemDir[MAX_PATH];
    const UINT length = GetSystemDirectoryW(systemDir, MAX_PATH);
    // On success the length excludes the terminator; when the buffer is too small, the call
    // returns the size it needs instead, so a value of MAX_PATH or more means there is no usable
    // path.
    if (length == 0 || length >= MAX_PATH) {
        return ExitCode::EngineUnavailable;
    }
    const std::wstring enginePath = std::wstring(systemDir, length) + L"\\dbgeng.dll";
    // The altered search path takes the engine's own dependencies from the system folder too.
    win32::ScopedLibrary library(LoadLibraryExW(enginePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (library.get() == nullptr) {
        return ExitCode::EngineUnavailable;
    }
    Engine engine;
    engine.debugCreate =
        reinterpret_cast<DebugCreateFn>(reinterpret_cast<void*>(GetProcAddress(library.get(), "DebugCreate")));
    if (engine.debugCreate == nullptr) {
        return ExitCode::EngineUnavailable;
    }
    // The shared table is const; the copy carries this run's Engine.
    DebugEngine table = kDbgEng;
    table.self = &engine;
    // Each line goes straight to the handle (no buffer of ours), so what was printed stays when the engine
    // fails or hangs later.
    const SummaryOutput out{GetStdHandle(STD_OUTPUT_HANDLE), [](void* handle, std::string_view text) {
                                // WriteFile needs somewhere to put the count when no OVERLAPPED is
                                // given. Neither the count nor the result is looked at, so the
                                // exit code does not depend on the output.
                                DWORD written = 0;
                                WriteFile(static_cast<HANDLE>(handle), text.data(), static_cast<DWORD>(text.size()),
                                          &written, nullptr);
                            }};
    return SummarizeDump(table, dumpPath, out);
}

}  // namespace endwarden
