// endwarden.exe for real under Wine: watch mode on a helper child that exits with a chosen code, the command
// line through CommandLineToArgvW, and the summary's real path on dumps written here with MiniDumpWriteDump.
#include <windows.h>
#include <dbghelp.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exit_record.h"

using endwarden::FormatExitRecord;

namespace {

// The result keeps its trailing separator, so callers append a bare file name. A path without any
// separator gives an empty string, because npos + 1 wraps to 0.
std::wstring exeDir() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

std::wstring inQuotes(const std::wstring& s) { return L"\"" + s + L"\""; }

// Uses the same clock and the same conversion as the watch code, so times taken before and after a
// run can be compared directly with the recorded one.
uint64_t nowMs() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return endwarden::UnixMsFromFileTime((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

// A file that cannot be opened reads as "<missing>", which keeps it apart from an empty file in
// the text comparisons.
std::string readFile(const std::wstring& path) {
    HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return "<missing>";
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(in, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    CloseHandle(in);
    return text;
}

struct Outcome {
    // Stays at this value when the program could not be started; no test here expects it, so such
    // a run cannot pass by accident.
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;  // what the program wrote on standard output
};

// Runs a command line to its end with standard output captured in a file.
Outcome run(const std::wstring& commandLine, const std::wstring& outputFile) {
    // The handle must be inheritable, and CreateProcessW must be told to inherit handles, or the
    // program could not write to the file.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(out, INVALID_HANDLE_VALUE);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    // Standard error goes to the same file, so a test that expects empty output rules out text on
    // either stream.
    si.hStdError = out;
    si.hStdInput = nullptr;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line buffer, so it gets a copy that can be
    // modified.
    std::wstring line = commandLine;
    Outcome outcome;
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        // A run longer than 60 seconds fails the test; the exit code read after that is
        // STILL_ACTIVE (259).
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
        GetExitCodeProcess(pi.hProcess, &outcome.exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        ADD_FAILURE() << "could not start " << std::string(commandLine.begin(), commandLine.end());
    }
    // Must come before readFile, which does not share write access and so could not open the file
    // while this handle is open.
    CloseHandle(out);
    outcome.output = readFile(outputFile);
    DeleteFileW(outputFile.c_str());
    return outcome;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Replaces existing content. The ASSERT returns from this helper only: the calling test is marked
// as failed but continues.
void writeFile(const std::wstring& path, const std::string& text) {
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(out, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(out);
}

// Gives names without the directory, subdirectories included. A directory that is missing and one
// that is empty both give an empty list.
std::vector<std::wstring> listing(const std::wstring& dir) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = fd.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

// RemoveDirectoryW takes only empty directories, so the contents go first, depth first. The
// listing is complete and its search handle closed before anything is deleted.
void removeTree(const std::wstring& dir) {
    for (const std::wstring& name : listing(dir)) {
        const std::wstring path = dir + L"\\" + name;
        if (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
            removeTree(path);
        } else {
            DeleteFileW(path.c_str());
        }
    }
    RemoveDirectoryW(dir.c_str());
}

// A started helper child; its handle stays open so that its id stays valid until the watch has run.
struct Child {
    PROCESS_INFORMATION pi{};
    // The exit code is passed in decimal, for example 0xC0000409 as 3221226505, which the helper
    // parses back. If the start fails, pi.hProcess stays null and the destructor has nothing to
    // wait for.
    Child(uint32_t exitCode, int waitMs) {
        std::wstring line = inQuotes(exeDir() + L"endwarden_test_child.exe") + L" " + std::to_wstring(exitCode) + L" " +
                            std::to_wstring(waitMs);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    }
    ~Child() {
        if (pi.hProcess) {
            WaitForSingleObject(pi.hProcess, 30000);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    uint32_t id() const { return pi.dwProcessId; }
};

// Gives each test a directory of its own, with the marker and record paths inside it. Neither file
// exists at first; a test that needs the marker creates it itself.
struct Endwarden : ::testing::Test {
    std::wstring dir;
    std::wstring marker, record;

    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // Static because gtest builds a new fixture object for each test. Together with the
        // process id it keeps the names distinct, both between tests and between test programs
        // running at once.
        static int serial = 0;
        dir = std::wstring(temp) + L"endwarden-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++serial);
        ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
        marker = dir + L"\\session.marker";
        record = dir + L"\\exit-record.json";
    }
    void TearDown() override { removeTree(dir); }

    // The captured output lies beside the test directory, not in it, so that listing(dir) shows
    // only what the test and the program left there.
    Outcome endwarden(const std::wstring& arguments) {
        return run(inQuotes(exeDir() + L"endwarden.exe") + (arguments.empty() ? L"" : L" " + arguments),
                   dir + L"-stdout.txt");
    }
    Outcome watch(uint32_t pid, const std::wstring& markerPath, const std::wstring& recordPath) {
        return endwarden(std::to_wstring(pid) + L" " + inQuotes(markerPath) + L" " + inQuotes(recordPath));
    }
};

// The marker is never created, which to the program looks the same as one deleted on shutdown. The
// empty listing also rules out a leftover temporary file.
TEST_F(Endwarden, MarkerGoneMeansCleanShutdownAndNoRecord) {
    Child child(0, 200);
    const Outcome o = watch(child.id(), marker, record);
    EXPECT_EQ(o.exitCode, 0u);
    EXPECT_EQ(o.output, "");
    EXPECT_TRUE(listing(dir).empty());
}

TEST_F(Endwarden, MarkerKeptLeavesTheRecordOfTheExitCode) {
    // Exit code 0 is among the codes because a kept marker calls for a record even then. From the
    // second round on, the record of the previous round is replaced.
    for (uint32_t code : {0u, 0xC0000409u, 1u, 0xC0000135u}) {
        SCOPED_TRACE(code);
        writeFile(marker, "running");
        Child child(code, 200);
        const uint64_t before = nowMs();
        const Outcome o = watch(child.id(), marker, record);
        const uint64_t after = nowMs();
        EXPECT_EQ(o.exitCode, 0u);
        EXPECT_EQ(o.output, "");
        const std::string text = readFile(record);
        const std::string key = "\"observedAtMs\":";
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << text;
        // The time cannot be known beforehand, so it is read back, checked against the two bounds
        // and then used to build the expected text. That way the whole record is still compared.
        // stoull stops at the closing brace after the digits.
        const uint64_t observed = std::stoull(text.substr(at + key.size()));
        EXPECT_GE(observed, before);
        EXPECT_LE(observed, after);
        EXPECT_EQ(text, FormatExitRecord(child.id(), code, observed).value());
        EXPECT_EQ(listing(dir).size(), 2u) << "only the marker and the record";
    }
}

TEST_F(Endwarden, OldRecordIsReplacedWhole) {
    writeFile(marker, "");
    // Longer than any record, so writing over the old file without truncating it would leave some
    // '#' at the end.
    writeFile(record, std::string(2000, '#'));
    Child child(3, 200);
    ASSERT_EQ(watch(child.id(), marker, record).exitCode, 0u);
    const std::string text = readFile(record);
    EXPECT_EQ(text.find('#'), std::string::npos);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(text.rfind("{\"schemaVersion\":1,", 0), 0u);
    EXPECT_EQ(text.back(), '}');
}

TEST_F(Endwarden, MarkerThatIsADirectoryCountsAsGone) {
    ASSERT_TRUE(CreateDirectoryW(marker.c_str(), nullptr));
    Child child(0xC0000005u, 200);
    EXPECT_EQ(watch(child.id(), marker, record).exitCode, 0u);
    EXPECT_FALSE(exists(record));
}

// Both arguments are valid to the parser and become 4294967295: -1 wraps around and 4294967296 is
// clamped. The failure therefore comes from opening the process (3), not from the command line
// (2).
TEST_F(Endwarden, ProcessThatCannotBeOpenedEndsWith3) {
    writeFile(marker, "");
    EXPECT_EQ(endwarden(L"-1 " + inQuotes(marker) + L" " + inQuotes(record)).exitCode, 3u);
    EXPECT_EQ(endwarden(L"4294967296 " + inQuotes(marker) + L" " + inQuotes(record)).exitCode, 3u);
    EXPECT_FALSE(exists(record));
}

// Covers two points of failure. With a missing parent directory the temporary file cannot even be
// created; with a directory at the record's path it is written, but the move fails and the file
// has to be deleted again.
TEST_F(Endwarden, RecordThatCannotBeMovedInPlaceEndsWith4AndLeavesNothing) {
    writeFile(marker, "");
    {
        Child child(1, 200);
        EXPECT_EQ(watch(child.id(), marker, dir + L"\\missing\\exit-record.json").exitCode, 4u);
    }
    EXPECT_EQ(listing(dir), std::vector<std::wstring>{L"session.marker"});

    ASSERT_TRUE(CreateDirectoryW(record.c_str(), nullptr));
    {
        Child child(1, 200);
        EXPECT_EQ(watch(child.id(), marker, record).exitCode, 4u);
    }
    EXPECT_TRUE(GetFileAttributesW(record.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(listing(record).empty());
    EXPECT_EQ(listing(dir).size(), 2u) << "no temporary file beside the record";
}

TEST_F(Endwarden, InvalidCommandLinesEndWith2) {
    // The arguments go through the real command line here, so quoting and splitting are included.
    // The list has no arguments at all, bad process ids, wrong counts and a switch in the wrong
    // case.
    for (const std::wstring& args :
         {std::wstring(L""), std::wstring(L"0 a b"), std::wstring(L"12a a b"), std::wstring(L"42 a"),
          std::wstring(L"42 a b c"), std::wstring(L"--Summarize-Minidump x.dmp"),
          std::wstring(L"--summarize-minidump")}) {
        SCOPED_TRACE(std::string(args.begin(), args.end()));
        const Outcome o = endwarden(args);
        EXPECT_EQ(o.exitCode, 2u);
        EXPECT_EQ(o.output, "");
    }
}

// Dumps of this process written from inside a vectored handler, with the exception's record.
HANDLE gDumpFile = nullptr;
constexpr DWORD kTestException = 0xE0000042;

LONG CALLBACK writeDumpOnTestException(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != kTestException) return EXCEPTION_CONTINUE_SEARCH;
    // A vectored handler runs on the thread that raised the exception, so the current thread id is
    // the right one. FALSE says that the pointers belong to the process calling MiniDumpWriteDump.
    MINIDUMP_EXCEPTION_INFORMATION mei{GetCurrentThreadId(), info, FALSE};
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), gDumpFile, MiniDumpNormal, &mei, nullptr, nullptr);
    // Resumes after RaiseException, so the test carries on as if nothing had been raised.
    return EXCEPTION_CONTINUE_EXECUTION;
}

TEST_F(Endwarden, SummaryOnWinesEngineEndsWith6AndPrintsNothing) {
    const std::wstring plain = dir + L"\\plain.dmp", crashed = dir + L"\\crashed.dmp", text = dir + L"\\not-a-dump.dmp";
    {
        // The long wait keeps the child alive while its dump is written; TerminateProcess below
        // then spares the destructor the rest of it.
        Child child(0, 2000);
        HANDLE f = CreateFileW(plain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, child.id());
        ASSERT_TRUE(MiniDumpWriteDump(process, child.id(), f, MiniDumpNormal, nullptr, nullptr, nullptr));
        CloseHandle(process);
        CloseHandle(f);
        TerminateProcess(child.pi.hProcess, 0);
    }
    gDumpFile = CreateFileW(crashed.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    PVOID handler = AddVectoredExceptionHandler(1, writeDumpOnTestException);
    const ULONG_PTR parameter = 7;
    RaiseException(kTestException, 0, 1, &parameter);
    RemoveVectoredExceptionHandler(handler);
    // The file was opened without sharing, so neither readFile nor the program could open it
    // before this.
    CloseHandle(gDumpFile);
    writeFile(text, "this is no minidump");

    // Two real dumps, one without and one with an exception record, and a plain text file must all
    // end the same way here.
    for (const std::wstring& dump : {plain, crashed, text}) {
        SCOPED_TRACE(std::string(dump.begin(), dump.end()));
        EXPECT_GT(readFile(dump).size(), 0u);
        const Outcome o = endwarden(L"--summarize-minidump " + inQuotes(dump));
        EXPECT_EQ(o.exitCode, 6u);
        EXPECT_EQ(o.output, "");
    }
}

}  // namespace
