/*
 * Stands in for the system calls of the uninstaller: each box, program start and delayed delete is
 * written to a record file, then answered from environment variables or passed on to Windows.
 * Record and Setting do the shared work, and the settings are read afresh at each call. The only
 * state kept in memory is the index of the next box answer, which RestartBoxAnswers sets back to
 * the first. The GUID calls can be made to fail but leave no line in the record.
 */
#include "scripted_system_calls.h"

#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <string>

#include "system_calls.h"

namespace removewright::test {

namespace {

// The index belongs to the process, so it carries over from one test to the next until it is
// reset. Being atomic, it gives two boxes shown from different threads different answers.
std::atomic<size_t> g_nextAnswer{0};

std::wstring Setting(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    // GetEnvironmentVariableW returns the needed size when the buffer is too small, so a length of
    // 1024 or more means that nothing usable was read. Such a value counts as unset, just like an
    // empty one.
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// Line feeds in texts are written as \n so that one call stays one line.
std::wstring Escaped(const wchar_t* text) {
    std::wstring out;
    for (const wchar_t* p = text != nullptr ? text : L"(null)"; *p != 0; ++p) {
        if (*p == L'\n') {
            out += L"\\n";
        } else {
            out += *p;
        }
    }
    return out;
}

void Record(const std::wstring& line) {
    const std::wstring path = Setting(L"REMOVEWRIGHT_TEST_LOG");
    if (path.empty()) return;
    const std::wstring full = line + L"\n";
    // The first conversion only measures. The length is passed explicitly, so no terminating zero
    // ends up in the file.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, full.c_str(), int(full.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, full.c_str(), int(full.size()), utf8.data(), bytes, nullptr, nullptr);
    // Append access puts each write at the end of the file, and sharing for writing lets a started
    // copy, which inherits the variable, record into the same file.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, utf8.data(), DWORD(utf8.size()), &written, nullptr);
    CloseHandle(file);
}

// With "6,7" index 0 gives 6 and index 1 gives 7. The start then moves to 4, past the length of 3,
// so index 2 leaves the loop and gets IDOK.
int Answer(size_t index) {
    const std::wstring answers = Setting(L"REMOVEWRIGHT_TEST_ANSWERS");
    size_t start = 0;
    for (size_t i = 0; start <= answers.size() && !answers.empty(); ++i) {
        size_t end = answers.find(L',', start);
        if (end == std::wstring::npos) end = answers.size();
        if (i == index) return int(std::wcstol(answers.substr(start, end - start).c_str(), nullptr, 10));
        start = end + 1;
    }
    return IDOK;
}

}  // namespace

void RestartBoxAnswers() { g_nextAnswer = 0; }

}  // namespace removewright::test

namespace removewright::sys {

using namespace removewright::test;

int ShowBox(const wchar_t* text, const wchar_t* caption, UINT style) {
    wchar_t styleText[16];
    std::swprintf(styleText, 16, L"0x%X", style);
    Record(L"box style=" + std::wstring(styleText) + L" caption=" + Escaped(caption) + L" text=" + Escaped(text));
    return Answer(g_nextAnswer++);
}

BOOL StartProgram(SHELLEXECUTEINFOW* info) {
    Record(L"start verb=" + Escaped(info->lpVerb) + L" file=" + Escaped(info->lpFile) + L" parameters=" +
           Escaped(info->lpParameters));
    const std::wstring mode = Setting(L"REMOVEWRIGHT_TEST_START");
    if (mode == L"record") {
        // Callers get success but no process handle, so there is nothing for them to wait on or
        // close.
        info->hProcess = nullptr;
        return TRUE;
    }
    if (!mode.empty() && mode != L"real") {
        SetLastError(DWORD(std::wcstoul(mode.c_str(), nullptr, 10)));
        return FALSE;
    }
    const BOOL started = ShellExecuteExW(info);
    if (started && info->hProcess != nullptr) Record(L"started pid=" + std::to_wstring(GetProcessId(info->hProcess)));
    return started;
}

BOOL DeleteAtRestart(const wchar_t* path) {
    if (Setting(L"REMOVEWRIGHT_TEST_DELETE") == L"refuse") {
        Record(L"delete-at-restart refused path=" + Escaped(path));
        // Set after Record, whose own file calls can change the last error.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const BOOL done = MoveFileExW(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    Record(L"delete-at-restart result=" + std::to_wstring(done) + L" path=" + Escaped(path));
    return done;
}

HRESULT NewGuid(GUID* guid) {
    if (Setting(L"REMOVEWRIGHT_TEST_GUID") == L"create-fails") return E_OUTOFMEMORY;
    return CoCreateGuid(guid);
}

int FormatGuid(const GUID& guid, wchar_t* text, int capacity) {
    // StringFromGUID2 also answers 0 when the text does not fit its buffer, so the caller meets a
    // failure it can really get.
    if (Setting(L"REMOVEWRIGHT_TEST_GUID") == L"format-fails") return 0;
    return StringFromGUID2(guid, text, capacity);
}

}  // namespace removewright::sys
