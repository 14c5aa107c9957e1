#include "event_log.h"

#include <windows.h>
#include <objbase.h>

#include <string>

#include "folders.h"
#include "log_path_hold.h"
#include "product.h"
#include "wide.h"

namespace setup {

std::u16string EventLogPath() { return InstallerLogPath(kEventLogName); }
std::u16string MsiInstallLogPath() { return InstallerLogPath(kMsiInstallLogName); }

EventTime CurrentLocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return EventTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

bool AppendEventLine(const std::u16string& folder, const EventTime& time, std::u16string_view text) {
    if (!EnsureFolder(folder)) return false;
    const std::u16string line = FormatEventLine(time, text);
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, Wide(line), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    std::string utf8(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, Wide(line), static_cast<int>(line.size()), utf8.data(), bytes, nullptr,
                            nullptr) != bytes) {
        return false;
    }
    // The folder is held (no delete sharing) while the file is opened and written through the checked handle.
    win32::ScopedHandle held = OpenUnlinkedFolder(folder);
    if (!held) return false;
    const std::u16string path = folder + u"\\" + std::u16string(kEventLogName);
    win32::ScopedHandle file(CreateFileW(Wide(path), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file || !IsPlainSingleLinkFile(file.get()) || !PathIsNoReparsePoint(path)) return false;
    // One append per line: the file system keeps lines of different writers apart.
    DWORD written = 0;
    const bool ok = WriteFile(file.get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) != FALSE &&
                    written == utf8.size();
    FlushFileBuffers(file.get());
    return ok;
}

// The result is dropped on purpose. Without a log folder the path is empty and AppendEventLine
// returns at once.
void WriteEventLog(std::u16string_view text) { AppendEventLine(InstallerLogFolder(), CurrentLocalTime(), text); }

std::u16string NewStartupId() {
    GUID guid;
    if (FAILED(CoCreateGuid(&guid))) return {};
    wchar_t text[40] = {};
    // The returned count includes the terminating null: 39 for the 38 units that are passed on.
    if (StringFromGUID2(guid, text, 40) != 39) return {};
    return StartupIdFromGuidText(FromWide(text, 38));
}

}  // namespace setup
