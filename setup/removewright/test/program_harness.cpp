/*
 * Runs a built program as a child process and turns what it recorded into lines that tests can
 * compare. ProgramRun names a fresh record file through the environment, waits for the exit and
 * reads the file into calls; WaitForCopy reads the same file again for the lines of the copy.
 * BoxLine builds an expected line, and ParseStart takes a recorded one apart. The remaining
 * helpers prepare folders, files and packages and look at what a removal left. ScopedEnv changes
 * the whole test process, so it must be set before the run that should see it.
 */
#include "program_harness.h"

#include <msi.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <cwctype>

#include "test_paths.h"
#include "wide.h"

namespace removewright::test {

namespace {

std::wstring FromUtf8(const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), units);
    return out;
}

std::wstring TempPath() { return setup::Wide(setup::test::TempFolderPath()); }

std::wstring NewGuidText() {
    GUID guid{};
    CoCreateGuid(&guid);
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    return text;
}

// Works depth first, because RemoveDirectoryW takes only an empty folder.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // These entries stand for the folder itself and its parent; following them would never
            // end or would delete outside the folder.
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &entry));
        // An open search can keep the folder from being removed, so it is closed first.
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::wstring BinDir() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

std::wstring ScriptedProgram() { return BinDir() + L"removewright_scripted.exe"; }

std::wstring BoxLine(UINT style, const std::wstring& caption, const std::wstring& text) {
    wchar_t styleText[16];
    // Upper-case hex without padding: MB_OK | MB_ICONERROR gives 0x10.
    std::swprintf(styleText, 16, L"0x%X", style);
    return L"box style=" + std::wstring(styleText) + L" caption=" + caption + L" text=" + text;
}

std::vector<std::wstring> Lines(std::initializer_list<std::wstring> lines) { return lines; }

std::string Joined(const std::vector<std::wstring>& lines) {
    std::string out;
    for (const std::wstring& line : lines) {
        // An empty line converts to 0 bytes and still adds its line break to the result.
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr);
        std::string utf8(size_t(bytes), '\0');
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), utf8.data(), bytes, nullptr, nullptr);
        out += utf8 + "\n";
    }
    return out;
}

std::vector<std::wstring> ReadRecord(const std::wstring& path) {
    const std::wstring text = FromUtf8(ReadText(path));
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        // A last line without a break still counts, while a break at the very end adds no empty
        // line: "a", break, "b", break gives two lines.
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

StartCall ParseStart(const std::wstring& line) {
    StartCall call;
    const size_t verb = line.find(L"start verb=");
    const size_t file = line.find(L" file=");
    const size_t parameters = line.find(L" parameters=");
    // A line of another kind gives an empty StartCall, so a test sees empty fields rather than a
    // failure here.
    if (verb != 0 || file == std::wstring::npos || parameters == std::wstring::npos) return call;
    // 11, 6 and 12 are the lengths of the three markers with their spaces. In "start verb=runas
    // file=..." the file marker is at 16, so the verb is the 5 characters from 11.
    call.verb = line.substr(11, file - 11);
    call.file = line.substr(file + 6, parameters - file - 6);
    call.parameters = line.substr(parameters + 12);
    return call;
}

bool IsCopyPath(const std::wstring& path) {
    const std::wstring prefix = TempPath() + L"ZUNTH-Uninstall-";
    const std::wstring suffix = L"\\removewright.exe";
    // A braced GUID has 38 characters: 32 digits, 4 dashes and 2 braces. With the exact length
    // known, the compares and the substr below stay in range.
    if (path.size() != prefix.size() + 38 + suffix.size()) return false;
    if (path.compare(0, prefix.size(), prefix) != 0 || path.compare(prefix.size() + 38, suffix.size(), suffix) != 0) {
        return false;
    }
    const std::wstring guid = path.substr(prefix.size(), 38);
    for (size_t i = 0; i < guid.size(); ++i) {
        const wchar_t c = guid[i];
        const bool hex = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
        // Groups of 8, 4, 4, 4 and 12 digits after the opening brace put the dashes at 9, 14, 19
        // and 24 and the closing brace at 37.
        const bool ok = i == 0                                      ? c == L'{'
                        : i == 37                                   ? c == L'}'
                        : (i == 9 || i == 14 || i == 19 || i == 24) ? c == L'-'
                                                                    : hex;
        if (!ok) return false;
    }
    return true;
}

ProgramRun::ProgramRun(const std::wstring& program, const std::wstring& arguments) {
    recordPath = TempPath() + L"removewright-record-" + NewGuidText() + L".txt";
    // The child gets its own copy of the environment when it is created, so restoring the variable
    // at the end of the constructor does not reach it.
    ScopedEnv record(L"REMOVEWRIGHT_TEST_LOG", recordPath);
    // The quotes keep a program path with spaces in one piece. CreateProcessW may write into the
    // command line, so it needs this local string.
    std::wstring line = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        // The failure does not stop the test; exitCode stays 0xFFFFFFFF and calls stays empty.
        ADD_FAILURE_AT(__FILE__, __LINE__);
        return;
    }
    // A child still running after 60 seconds is ended, so that a hang cannot stall the tests.
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 0xDEAD);
    GetExitCodeProcess(pi.hProcess, &exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    calls = ReadRecord(recordPath);
}

ProgramRun::~ProgramRun() { DeleteFileW(recordPath.c_str()); }

std::vector<std::wstring> ProgramRun::WaitForCopy(DWORD timeoutMs) {
    DWORD pid = 0;
    for (const std::wstring& line : calls) {
        // The number starts after the 12 characters of "started pid="; if there are several such
        // lines, the last one counts.
        if (line.rfind(L"started pid=", 0) == 0) pid = DWORD(std::wcstoul(line.c_str() + 12, nullptr, 10));
    }
    if (pid != 0) {
        HANDLE copy = OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (copy != nullptr) {
            WaitForSingleObject(copy, timeoutMs);
            CloseHandle(copy);
        }
    }
    // The copy may have ended before it could be opened: its last record line is its second delete.
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        // Successful and refused deletes begin with the same word, so both count. On a timeout the
        // record as last read is returned, so callers must check its size. This wait has its own
        // timeout, on top of the one for the process.
        calls = ReadRecord(recordPath);
        size_t deletes = 0;
        for (const std::wstring& line : calls) deletes += line.rfind(L"delete-at-restart", 0) == 0;
        if (deletes >= 2) break;
        Sleep(100);
    }
    return calls;
}

ScopedEnv::ScopedEnv(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t buffer[4096] = {};
    const DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
    // An unset variable and an empty one both give 0 here; the destructor then removes the
    // variable.
    had_ = n > 0 && n < 4096;
    if (had_) old_.assign(buffer, n);
    SetEnvironmentVariableW(name, value.c_str());
}

// A null value deletes the variable, which is how an unset one is restored.
ScopedEnv::~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr); }

TempFolder::TempFolder(const wchar_t* stem) : path(TempPath() + L"removewright-" + stem + L"-" + NewGuidText()) {
    CreateDirectoryW(path.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path); }

// True for folders as well as files.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool KeyExists(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    // A key that exists but cannot be opened for reading also counts as missing.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

void WriteText(const std::wstring& path, const std::string& text) {
    // CREATE_ALWAYS drops what the file held, so the text replaces it and is not appended.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadText(const std::wstring& path) {
    // Sharing all access lets the read succeed while another process still has the file open, as a
    // running copy may. A file that cannot be opened reads as empty text.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

UINT InstallFixture(const wchar_t* fileName, const wchar_t* productCode) {
    // Holds for the whole process from here on, so neither the removal nor the installation below
    // shows a window.
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    // What an earlier run left installed (perhaps from an older build of the package) goes first.
    if (MsiQueryProductStateW(productCode) != INSTALLSTATE_UNKNOWN) {
        MsiConfigureProductExW(productCode, INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT, L"REMOVE=ALL");
    }
    // ALLUSERS=1 installs per machine, which is what makes the launcher choose "runas";
    // REBOOT=ReallySuppress keeps the installer from restarting the computer.
    return MsiInstallProductW((BinDir() + fileName).c_str(), L"ALLUSERS=1 REBOOT=ReallySuppress");
}

std::wstring UninstallLogFile() {
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return {};
    // The end-to-end test compares this path with the one the launcher passes to its copy, so both
    // names must match those of UninstallLogPath.
    const std::wstring folder = std::wstring(appData) + L"\\BrinmoorWindowsInstaller";
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return folder + L"\\msi-uninstall.log";
}

bool PendingDeletesInOrder(const std::wstring& file, const std::wstring& folder) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    DWORD size = 0;
    RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size);
    // The size is in bytes, hence the division; the extra character ends the text even if the
    // stored value has no terminator.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    const LSTATUS read = RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(value.data()), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return false;
    // A list of pairs: "\??\" + the source, then the empty target of a delete.
    std::vector<std::wstring> entries;
    for (size_t start = 0; start < value.size();) {
        const size_t end = value.find(L'\0', start);
        // Empty strings are kept, because the scan below tells a delete from a rename by the empty
        // entry after the source.
        entries.push_back(value.substr(start, end - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    // The list's size stands for "not found", so the final comparison is true only when both were
    // found and the file comes first. The order matters because Windows works through the list
    // from the start and can delete the folder only once it is empty.
    size_t fileAt = entries.size();
    size_t folderAt = entries.size();
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        if (_wcsicmp(entries[i].c_str(), (L"\\??\\" + file).c_str()) == 0 && entries[i + 1].empty()) fileAt = i;
        if (_wcsicmp(entries[i].c_str(), (L"\\??\\" + folder).c_str()) == 0 && entries[i + 1].empty()) folderAt = i;
    }
    return fileAt < folderAt && folderAt < entries.size();
}

}  // namespace removewright::test
