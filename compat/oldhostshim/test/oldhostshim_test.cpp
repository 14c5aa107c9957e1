// The shipped oldhostshim.dll under Wine, loaded and called the way its importer does: by export name.
#include <windows.h>
#include <evntprov.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "shim_importer.h"

namespace {

// Loaded at the first call and not freed here, so the function pointers taken from it stay good
// from one test to the next.
HMODULE Shim() {
    static const HMODULE shim = LoadLibraryW(L"oldhostshim.dll");
    return shim;
}

template <class Fn>
Fn ShimExport(const char* name) {
    // The step through void* avoids compiler warnings about casting between unlike function types.
    // Nothing checks Fn against the export, so each alias has to repeat its signature and WINAPI.
    // A missing name gives null, which the tests assert against before they call.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(Shim(), name)));
}

using CreateFile2Fn = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, DWORD, LPCREATEFILE2_EXTENDED_PARAMETERS);
using EventSetInformationFn = ULONG(WINAPI*)(REGHANDLE, EVENT_INFO_CLASS, PVOID, ULONG);
using GetSystemTimePreciseFn = VOID(WINAPI*)(LPFILETIME);
using PathCchFn = HRESULT(WINAPI*)(PWSTR, size_t);

const IMAGE_NT_HEADERS* NtHeaders(HMODULE module) {
    auto base = reinterpret_cast<const BYTE*>(module);
    // An HMODULE is the address where the image is mapped, so the DOS header lies at its start and
    // e_lfanew is the offset from there to the NT headers.
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
}

// Tells the shim's own code from a function that a forwarder resolved to in another module. The
// end is exclusive: base + SizeOfImage is the first byte after the image.
bool InImage(HMODULE module, const void* address) {
    auto base = reinterpret_cast<const BYTE*>(module);
    auto at = static_cast<const BYTE*>(address);
    return at >= base && at < base + NtHeaders(module)->OptionalHeader.SizeOfImage;
}

struct LoadedExport {
    std::string name;
    std::string forward;  // "MODULE.Function", empty for code of the shim
};

// The export directory as the loader sees it in the mapped image.
std::vector<LoadedExport> ReadExports(HMODULE module) {
    auto base = reinterpret_cast<const BYTE*>(module);
    // The image is already mapped, so each relative address below needs just the base added, with
    // no translation through the section table as in a file on disk.
    const IMAGE_DATA_DIRECTORY& dir = NtHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    auto ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    auto functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    std::vector<LoadedExport> out;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        // Names and name ordinals run in parallel, but functions have an order of their own:
        // ordinals[i] is the index into that table, without the directory's ordinal base.
        // functions[i] would pair names with wrong addresses.
        DWORD rva = functions[ordinals[i]];
        // A function address inside the export directory is a forwarder's "MODULE.Function" text.
        bool forwarder = rva >= dir.VirtualAddress && rva < dir.VirtualAddress + dir.Size;
        out.push_back({reinterpret_cast<const char*>(base + names[i]),
                       forwarder ? reinterpret_cast<const char*>(base + rva) : ""});
    }
    return out;
}

TEST(ShimForwarders, ResolveToTheSystemFunctionOfTheSameName) {
    // ReadExports dereferences the module's headers, so a failed load has to end the test here.
    ASSERT_NE(Shim(), nullptr) << GetLastError();
    int forwarders = 0;
    for (const LoadedExport& e : ReadExports(Shim())) {
        FARPROC through_shim = GetProcAddress(Shim(), e.name.c_str());
        ASSERT_NE(through_shim, nullptr) << e.name;
        if (e.forward.empty()) {
            // No forward text means that the shim implements the function, so its address must lie
            // in the shim's image. There is no target module to compare with.
            EXPECT_TRUE(InImage(Shim(), reinterpret_cast<void*>(through_shim))) << e.name;
            continue;
        }
        ++forwarders;
        // Splits at the first dot: "KERNEL32.CloseHandle" would give the module "KERNEL32" and the
        // function "CloseHandle". LoadLibraryA adds ".dll" to a name without an extension.
        size_t dot = e.forward.find('.');
        ASSERT_NE(dot, std::string::npos) << e.forward;
        std::string module = e.forward.substr(0, dot);
        EXPECT_EQ(e.forward.substr(dot + 1), e.name);
        HMODULE system = LoadLibraryA(module.c_str());
        ASSERT_NE(system, nullptr) << module;
        FARPROC direct = GetProcAddress(system, e.name.c_str());
        EXPECT_NE(direct, nullptr) << e.forward;
        // If the system's export is itself a forwarder, GetProcAddress follows it on both routes,
        // so the final addresses can still be compared.
        EXPECT_EQ(through_shim, direct) << e.forward;
        EXPECT_FALSE(InImage(Shim(), reinterpret_cast<void*>(through_shim))) << e.name;
    }
    // An exact count, so a forwarder that is dropped from the .def fails the test even though the
    // loop would never see it. Adding one means raising this number.
    EXPECT_EQ(forwarders, 80);
}

// A scratch folder of this process under the temporary folder, removed with what is left in it.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
        // GetTempPathW's result ends in a backslash, so the name follows directly. The process id
        // keeps test processes that run at the same time apart.
        folder_ = std::wstring(temp) + L"oldhostshim-" + std::to_wstring(GetCurrentProcessId());
        // A folder left by an earlier process with the same id is accepted.
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::wstring path = folder_ + L"\\" + found.cFileName;
                // DeleteFileW refuses a read-only file, and ParametersReachTheFile leaves one
                // behind. The search also yields "." and "..", where the delete fails and the loop
                // just goes on.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            } while (FindNextFileW(find, &found));
            // The search handle keeps the folder in use, so it has to be closed before
            // RemoveDirectoryW, which also needs the folder to be empty.
            FindClose(find);
        }
        RemoveDirectoryW(folder_.c_str());
    }
    std::wstring Path(const wchar_t* name) const { return folder_ + L"\\" + name; }
    static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // CREATE_NEW makes this fail when the file is already there, so callers delete it first. A
    // failed ASSERT leaves just this helper; the calling test records the failure and runs on.
    void MakeFile(const std::wstring& path) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }

    std::wstring folder_;
};

using CreateFile2Test = ScratchFolder;

// The braces zero the quality-of-service flags and the template handle. dwSize becomes the full 32
// bytes that ShimCreateFile2 asks for.
CREATEFILE2_EXTENDED_PARAMETERS Params(DWORD attributes, DWORD flags, SECURITY_ATTRIBUTES* security = nullptr) {
    CREATEFILE2_EXTENDED_PARAMETERS p{};
    p.dwSize = sizeof p;
    p.dwFileAttributes = attributes;
    p.dwFileFlags = flags;
    p.lpSecurityAttributes = security;
    return p;
}

TEST_F(CreateFile2Test, ShortStructureIsRefusedWithoutTouchingTheFile) {
    auto create = ShimExport<CreateFile2Fn>("CreateFile2");
    ASSERT_NE(create, nullptr);
    CREATEFILE2_EXTENDED_PARAMETERS p = Params(0, 0);
    // 24 is below the 32 bytes required, so the shim returns before it reaches CreateFileW.
    // CREATE_NEW with write access would otherwise have created the file, which is why its absence
    // is checked.
    p.dwSize = 24;
    std::wstring path = Path(L"short.txt");
    SetLastError(0);
    EXPECT_EQ(create(path.c_str(), GENERIC_WRITE, 0, CREATE_NEW, &p), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Exists(path));
}

TEST_F(CreateFile2Test, ResultAndLastErrorAreThoseOfCreateFileW) {
    auto create = ShimExport<CreateFile2Fn>("CreateFile2");
    ASSERT_NE(create, nullptr);
    struct Row {
        const char* what;
        const wchar_t* name;
        bool file_exists;
        DWORD disposition;
        bool with_params;
        bool opens;
        // Compared on success too: OPEN_ALWAYS on an existing file gives a valid handle together
        // with ERROR_ALREADY_EXISTS.
        DWORD error;
    };
    const Row rows[] = {
        {"missing file", L"missing.txt", false, OPEN_EXISTING, true, false, ERROR_FILE_NOT_FOUND},
        {"missing folder", L"no-such-folder\\x.txt", false, OPEN_EXISTING, false, false, ERROR_PATH_NOT_FOUND},
        {"file exists, create new", L"there.txt", true, CREATE_NEW, true, false, ERROR_FILE_EXISTS},
        {"file exists, open always", L"there.txt", true, OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
        {"new file without parameters", L"new.txt", false, CREATE_NEW, false, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::wstring path = Path(row.name);
        CREATEFILE2_EXTENDED_PARAMETERS p = Params(0, 0);
        // What CreateFileW itself says for the same call, then the shim, on the same starting state.
        DWORD direct_error = 0;
        bool direct_opens = false;
        // Pass 0 calls CreateFileW and stores its outcome; pass 1 calls the shim and compares. The
        // order matters, since pass 1 reads what pass 0 stored.
        for (int shim = 0; shim < 2; ++shim) {
            // Puts both passes on the same footing. In the "new.txt" row, pass 0 creates the file;
            // if it stayed, CREATE_NEW in pass 1 would fail with ERROR_FILE_EXISTS.
            DeleteFileW(path.c_str());
            if (row.file_exists) {
                MakeFile(path);
            }
            // A value that no row expects, so a call that leaves the last error alone is noticed,
            // also in the row that expects 0.
            SetLastError(0xDEAD);
            HANDLE h = shim ? create(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, row.disposition,
                                     row.with_params ? &p : nullptr)
                            : CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, row.disposition,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
            // Read before CloseHandle and the test macros, which may change the last error.
            DWORD error = GetLastError();
            bool opens = h != INVALID_HANDLE_VALUE;
            if (opens) {
                CloseHandle(h);
            }
            if (shim) {
                EXPECT_EQ(opens, direct_opens);
                EXPECT_EQ(error, direct_error);
            } else {
                direct_opens = opens;
                direct_error = error;
            }
            // Both passes are also held to the row's fixed values, so two calls that agree on an
            // unexpected outcome still fail.
            EXPECT_EQ(opens, row.opens);
            EXPECT_EQ(error, row.error);
        }
    }
}

TEST_F(CreateFile2Test, ParametersReachTheFile) {
    auto create = ShimExport<CreateFile2Fn>("CreateFile2");
    ASSERT_NE(create, nullptr);

    // Attributes 0 with a flag: the flag works (NORMAL beside it is harmless).
    std::wstring temporary = Path(L"delete-on-close.txt");
    // CreateFile2FlagsAndAttributes turns attributes 0 and flag 0x04000000 into 0x04000080: the
    // flag plus FILE_ATTRIBUTE_NORMAL.
    CREATEFILE2_EXTENDED_PARAMETERS p = Params(0, FILE_FLAG_DELETE_ON_CLOSE);
    HANDLE h = create(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW, &p);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Exists(temporary));
    CloseHandle(h);
    EXPECT_FALSE(Exists(temporary)) << "gone after close";

    // Attributes of the caller's own.
    std::wstring read_only = Path(L"read-only.txt");
    // Attributes that aren't zero go through without NORMAL being added. Write access still works
    // here because read-only restricts later opens, not the handle that creates the file.
    p = Params(FILE_ATTRIBUTE_READONLY, 0);
    h = create(read_only.c_str(), GENERIC_WRITE, 0, CREATE_NEW, &p);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    DWORD attributes = GetFileAttributesW(read_only.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);

    // The structure's security attributes: an inheritable handle.
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
    p = Params(0, 0, &security);
    h = create(Path(L"inherited.txt").c_str(), GENERIC_WRITE, 0, CREATE_NEW, &p);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD handle_flags = 0;
    // The inherit flag belongs to the handle and not to the file, so it has to be read before the
    // close.
    EXPECT_TRUE(GetHandleInformation(h, &handle_flags));
    EXPECT_TRUE(handle_flags & HANDLE_FLAG_INHERIT);
    CloseHandle(h);
}

TEST(ShimEventSetInformation, AnswersAsAdvapiDoes) {
    auto set_information = ShimExport<EventSetInformationFn>("EventSetInformation");
    ASSERT_NE(set_information, nullptr);
    // GetModuleHandleW finds a module but doesn't load it, so this relies on ShimExport above
    // having loaded the shim first.
    HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
    ASSERT_NE(advapi, nullptr) << "loaded with the shim's SHLWAPI";
    auto direct =
        reinterpret_cast<EventSetInformationFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "EventSetInformation")));
    ASSERT_NE(direct, nullptr);
    // Handle 0 comes from no registration. The test fixes no particular code, just that the shim
    // and advapi32 give the same one.
    EXPECT_EQ(set_information(0, EventProviderBinaryTrackInfo, nullptr, 0),
              direct(0, EventProviderBinaryTrackInfo, nullptr, 0));
}

// Joins the two 32-bit halves into one count of 100 ns units. The cast comes before the shift
// because shifting a 32-bit value by 32 is undefined.
ULONGLONG Ticks(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

TEST(ShimGetSystemTimePreciseAsFileTime, IsTheSystemTime) {
    auto precise = ShimExport<GetSystemTimePreciseFn>("GetSystemTimePreciseAsFileTime");
    ASSERT_NE(precise, nullptr);
    FILETIME before, during, after;
    GetSystemTimeAsFileTime(&before);
    precise(&during);
    GetSystemTimeAsFileTime(&after);
    // Equality is allowed because the system time advances in steps, so all three readings may be
    // the same. The upper bound holds because the shim reads that same clock; a finer one could
    // run ahead of `after`.
    EXPECT_LE(Ticks(before), Ticks(during));
    EXPECT_LE(Ticks(during), Ticks(after));
}

TEST(ShimPathFunctions, ChangeThePathInPlace) {
    struct Row {
        const char* function;
        const char* what;
        const wchar_t* path;  // nullptr: a null buffer
        // The size in characters that the function is told, which may differ from the real
        // buffer's.
        size_t size;
        HRESULT result;
        const wchar_t* after;  // nullptr: buffer unchanged
    };
    const char* kBackslash = "PathCchRemoveBackslash";
    const char* kFileSpec = "PathCchRemoveFileSpec";
    // "C:\dir\" is 7 characters and a NUL, so 8 is the smallest size that works and 7 is refused
    // further down. "C:\dir\file.txt" is 15 and a NUL, hence 16.
    const Row rows[] = {
        {kBackslash, "trailing backslash", L"C:\\dir\\", 64, S_OK, L"C:\\dir"},
        {kBackslash, "drive root keeps its backslash", L"C:\\", 64, S_FALSE, nullptr},
        {kBackslash, "no trailing backslash", L"C:\\dir", 64, S_FALSE, nullptr},
        {kBackslash, "NUL in the last character", L"C:\\dir\\", 8, S_OK, L"C:\\dir"},
        {kFileSpec, "file path", L"C:\\dir\\file.txt", 64, S_OK, L"C:\\dir"},
        {kFileSpec, "NUL in the last character", L"C:\\dir\\file.txt", 16, S_OK, L"C:\\dir"},
    };
    // Cases that both functions answer alike.
    std::vector<Row> all(std::begin(rows), std::end(rows));
    for (const char* function : {kBackslash, kFileSpec}) {
        all.push_back({function, "empty path", L"", 64, S_FALSE, nullptr});
        // 32768 is kMaxPathChars, the largest size accepted. One more is refused below, although
        // the path there is properly terminated.
        all.push_back({function, "size 32768", L"C:\\dir\\file\\", 32768, S_OK, L"C:\\dir\\file"});
        all.push_back({function, "size 0", L"C:\\dir\\", 0, E_INVALIDARG, nullptr});
        all.push_back({function, "size 32769", L"C:\\dir\\", 32769, E_INVALIDARG, nullptr});
        all.push_back({function, "no NUL within the size", L"C:\\dir\\", 7, E_INVALIDARG, nullptr});
        all.push_back({function, "null buffer", nullptr, 64, E_INVALIDARG, nullptr});
    }
    for (const Row& row : all) {
        SCOPED_TRACE(std::string(row.function) + ": " + row.what);
        auto fn = ShimExport<PathCchFn>(row.function);
        ASSERT_NE(fn, nullptr);
        if (row.path == nullptr) {
            EXPECT_EQ(fn(nullptr, row.size), row.result);
            continue;
        }
        size_t length = wcslen(row.path);
        // Sized for the larger of the claimed size and the real path, as some rows claim less than
        // the path needs: with size 7, max(7, 8) + 8 gives 16 characters. The '#' filler makes a
        // write behind the path visible.
        std::vector<wchar_t> buffer(std::max(row.size, length + 1) + 8, L'#');
        std::copy(row.path, row.path + length + 1, buffer.begin());
        const std::vector<wchar_t> before = buffer;
        EXPECT_EQ(fn(buffer.data(), row.size), row.result);
        if (row.after == nullptr) {
            // Compares the filler as well, so a refused call must not have written anywhere in the
            // buffer.
            EXPECT_TRUE(buffer == before) << "buffer changed";
        } else {
            EXPECT_STREQ(buffer.data(), row.after);
        }
    }
}

TEST(ShimPathFunctions, StopAtTheSizeWhenTheBufferEndsAtUnmappedMemory) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    auto pages =
        static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * info.dwPageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    // VirtualProtect fails without a place for the old protection, even though the value isn't
    // used.
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + info.dwPageSize, info.dwPageSize, PAGE_NOACCESS, &old));
    constexpr size_t kChars = 64;
    // Puts the buffer's end exactly on the page boundary. The subtraction is in wchar_t, so the
    // buffer starts 128 bytes before the second page, and reading path[64] would fault.
    auto path = reinterpret_cast<wchar_t*>(pages + info.dwPageSize) - kChars;
    for (const char* function : {"PathCchRemoveBackslash", "PathCchRemoveFileSpec"}) {
        SCOPED_TRACE(function);
        auto fn = ShimExport<PathCchFn>(function);
        ASSERT_NE(fn, nullptr);
        std::fill(path, path + kChars, L'a');
        // With no NUL among the 64 characters, FindPathTerminator reads up to the last one and
        // gives up. The count that follows shows that nothing was written.
        EXPECT_EQ(fn(path, kChars), E_INVALIDARG);
        EXPECT_EQ(std::count(path, path + kChars, L'a'), static_cast<long>(kChars));
    }
    // Terminated in the very last character: usable.
    std::fill(path, path + kChars, L'a');
    // The terminator is found at index 63, so index 62 holds the path's last character, the
    // backslash to be cut.
    path[kChars - 2] = L'\\';
    path[kChars - 1] = L'\0';
    EXPECT_EQ(ShimExport<PathCchFn>("PathCchRemoveBackslash")(path, kChars), S_OK);
    EXPECT_EQ(path[kChars - 2], L'\0');
    // MEM_RELEASE requires size 0 and gives back both pages at once.
    VirtualFree(pages, 0, MEM_RELEASE);
}

using ShimImporter = ScratchFolder;

TEST_F(ShimImporter, LoadsAgainstTheShimAloneAndCallsItsExports) {
    // The load is a test in itself: Windows resolves the importer's imports here, so a function
    // that the shim doesn't export makes this return null.
    HMODULE importer = LoadLibraryW(L"shim_importer.dll");
    ASSERT_NE(importer, nullptr) << GetLastError();
    auto run_imports =
        reinterpret_cast<RunShimImportsFn>(reinterpret_cast<void*>(GetProcAddress(importer, "RunShimImports")));
    ASSERT_NE(run_imports, nullptr);

    ShimImportRun run{};
    std::wstring scratch = Path(L"imported.txt");
    wcscpy(run.scratch_path, scratch.c_str());
    wcscpy(run.backslash_path, L"C:\\dir\\");
    wcscpy(run.file_spec_path, L"C:\\dir\\file.txt");
    FILETIME before, after;
    // The two readings enclose the whole run, so the time that the importer gets in the middle has
    // to lie between them.
    GetSystemTimeAsFileTime(&before);
    run_imports(&run);
    GetSystemTimeAsFileTime(&after);

    // Goes through a forwarder, unlike the calls checked below that reach the shim's own code.
    EXPECT_EQ(run.process_id, GetCurrentProcessId());
    EXPECT_TRUE(run.file_opened);
    EXPECT_NE(run.attributes_while_open, INVALID_FILE_ATTRIBUTES);
    // The importer opens the file with FILE_FLAG_DELETE_ON_CLOSE, so attributes that exist while
    // it is open and are gone after the close show that the flag got through.
    EXPECT_EQ(run.attributes_after_close, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(run.event_result, 0u);
    EXPECT_LE(Ticks(before), Ticks(run.precise_time));
    EXPECT_LE(Ticks(run.precise_time), Ticks(after));
    EXPECT_EQ(run.backslash_result, S_OK);
    EXPECT_STREQ(run.backslash_path, L"C:\\dir");
    EXPECT_EQ(run.file_spec_result, S_OK);
    EXPECT_STREQ(run.file_spec_path, L"C:\\dir");
    FreeLibrary(importer);
}

}  // namespace
