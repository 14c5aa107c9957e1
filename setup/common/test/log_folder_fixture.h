// A file where the installer's log folder belongs, for as long as the fixture lives; the real folder is moved
// aside and comes back afterwards. The tests that use it and every test touching the log folder share one
// CTest lock (setup_log_folder).
#pragma once

#include <windows.h>

#include <string>

#include "folders.h"
#include "wide.h"

namespace setup::test {

class LogFolderIsAFile {
public:
    LogFolderIsAFile()
        : folder_(InstallerLogFolder()),
          aside_(folder_ + u".aside-" + FromWide(std::to_wstring(GetCurrentProcessId()).c_str())) {
        moved_ = MoveFileExW(Wide(folder_), Wide(aside_), 0) != 0;
        HANDLE file = CreateFileW(Wide(folder_), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        made_ = file != INVALID_HANDLE_VALUE;
        if (made_) CloseHandle(file);
    }
    ~LogFolderIsAFile() {
        if (made_) DeleteFileW(Wide(folder_));
        if (moved_) MoveFileExW(Wide(aside_), Wide(folder_), 0);
    }
    LogFolderIsAFile(const LogFolderIsAFile&) = delete;
    LogFolderIsAFile& operator=(const LogFolderIsAFile&) = delete;

    // The file stands in the folder's place.
    bool ready() const { return made_; }
    const std::u16string& path() const { return folder_; }

private:
    std::u16string folder_;
    std::u16string aside_;
    bool moved_ = false;
    bool made_ = false;
};

}  // namespace setup::test
