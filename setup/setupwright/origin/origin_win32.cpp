#include "origin_win32.h"

#include <windows.h>

#include "origin_determine.h"
#include "origin_record.h"
#include "wide.h"

namespace setupwright {
uint32_t Win32OriginFiles::ModuleFileName(char16_t* buffer, uint32_t size) {
    return GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer), size);
}

Win32OriginFiles::File Win32OriginFiles::OpenRead(const std::u16string& path, bool shareAll, uint32_t& error) {
    const DWORD share = shareAll ? (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) : FILE_SHARE_READ;
    File file(
        CreateFileW(setup::Wide(path), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    error = file.valid() ? 0 : GetLastError();
    return file;
}

bool Win32OriginFiles::FileSize(File& file, uint64_t& size) {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(file.get(), &value) || value.QuadPart < 0) return false;
    size = static_cast<uint64_t>(value.QuadPart);
    return true;
}

bool Win32OriginFiles::Seek(File& file, uint64_t offset) {
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file.get(), distance, nullptr, FILE_BEGIN) != 0;
}

bool Win32OriginFiles::Read(File& file, void* buffer, uint32_t count, uint32_t& got) {
    DWORD n = 0;
    const BOOL ok = ReadFile(file.get(), buffer, count, &n, nullptr);
    got = n;
    return ok != 0;
}

bool Win32OriginFiles::Exists(const std::u16string& path) {
    return GetFileAttributesW(setup::Wide(path)) != INVALID_FILE_ATTRIBUTES;
}

Win32OriginFiles::File Win32OriginFiles::CreateNew(const std::u16string& path) {
    return File(CreateFileW(setup::Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool Win32OriginFiles::Write(File& file, const void* data, uint32_t count, uint32_t& written) {
    DWORD n = 0;
    const BOOL ok = WriteFile(file.get(), data, count, &n, nullptr);
    written = n;
    return ok != 0;
}

bool Win32OriginFiles::Flush(File& file) { return FlushFileBuffers(file.get()) != 0; }

bool Win32OriginFiles::Delete(const std::u16string& path) { return DeleteFileW(setup::Wide(path)) != 0; }

bool Win32OriginFiles::Move(const std::u16string& from, const std::u16string& to, uint32_t flags) {
    return MoveFileExW(setup::Wide(from), setup::Wide(to), flags) != 0;
}

uint32_t Win32OriginFiles::ProcessId() { return GetCurrentProcessId(); }

OriginResult DetermineInstallOrigin(const std::vector<std::string>& hosts) {
    Win32OriginFiles files;
    return DetermineInstallOrigin(files, hosts);
}

bool SaveInstallOrigin(const std::u16string& installDir, const OriginResult& origin, bool existingInstall,
                       std::string_view productId, std::string_view environment) {
    Win32OriginFiles files;
    return SaveInstallOrigin(files, installDir, origin, existingInstall, productId, environment);
}

}  // namespace setupwright

static_assert(setupwright::kErrorFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(setupwright::kErrorPathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(setupwright::kMoveReplaceExisting == MOVEFILE_REPLACE_EXISTING);
static_assert(setupwright::kMoveWriteThrough == MOVEFILE_WRITE_THROUGH);
