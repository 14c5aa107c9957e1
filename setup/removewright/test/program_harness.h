// Helpers of the uninstaller's Windows tests: runs of the scripted program with its recorded calls, temporary
// folders and environment, the fixture packages, and the registry and file checks around a removal.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace removewright::test {

std::wstring BinDir();           // the build's program folder, with a trailing backslash
std::wstring ScriptedProgram();  // the program built with the scripted seam

// One line of the seam's record, as scripted_system_calls.cpp writes it (texts with "\n" escaped).
std::wstring BoxLine(UINT style, const std::wstring& caption, const std::wstring& text);
std::vector<std::wstring> Lines(std::initializer_list<std::wstring> lines);
std::string Joined(const std::vector<std::wstring>& lines);
std::vector<std::wstring> ReadRecord(const std::wstring& path);

struct StartCall {
    std::wstring verb;
    std::wstring file;
    std::wstring parameters;
};
StartCall ParseStart(const std::wstring& line);

// The temporary folder + "ZUNTH-Uninstall-" + a braced upper-case GUID + "\removewright.exe".
bool IsCopyPath(const std::wstring& path);

// Runs a program to its end with the seam's record in a fresh file; the environment of the test process
// (see ScopedEnv) is passed on.
struct ProgramRun {
    ProgramRun(const std::wstring& program, const std::wstring& arguments);
    ~ProgramRun();
    // Waits for the copy that the run started (its process id is in the record) and returns the record then.
    std::vector<std::wstring> WaitForCopy(DWORD timeoutMs);

    DWORD exitCode = 0xFFFFFFFF;
    std::vector<std::wstring> calls;
    std::wstring recordPath;
};

class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const std::wstring& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::wstring name_;
    std::wstring old_;
    bool had_ = false;
};

// A fresh folder in the temporary folder, removed with what it holds.
struct TempFolder {
    explicit TempFolder(const wchar_t* stem);
    ~TempFolder();
    std::wstring path;
};

bool Exists(const std::wstring& path);
bool KeyExists(HKEY root, const std::wstring& path);
void WriteText(const std::wstring& path, const std::string& text);
std::string ReadText(const std::wstring& path);

// Installs a fixture package from the program folder for all users, without UI, after removing what an
// earlier run left of the product.
UINT InstallFixture(const wchar_t* fileName, const wchar_t* productCode);

// The current user's msi-uninstall.log path, its folder made.
std::wstring UninstallLogFile();

// Whether the pending renames of the next restart delete the file and, after it, the folder.
bool PendingDeletesInOrder(const std::wstring& file, const std::wstring& folder);

}  // namespace removewright::test
