// The installer's own file and its installation folder through Win32, for the origin readers and the
// record writer (windows build only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "origin_result.h"
#include "win32/owners.h"

namespace setupwright {

struct Win32OriginFiles {
    using File = win32::ScopedHandle;

    uint32_t ModuleFileName(char16_t* buffer, uint32_t size);
    File OpenRead(const std::u16string& path, bool shareAll, uint32_t& error);
    bool IsOpen(const File& file) { return file.valid(); }
    bool FileSize(File& file, uint64_t& size);
    bool Seek(File& file, uint64_t offset);
    bool Read(File& file, void* buffer, uint32_t count, uint32_t& got);
    bool Exists(const std::u16string& path);
    File CreateNew(const std::u16string& path);
    bool Write(File& file, const void* data, uint32_t count, uint32_t& written);
    bool Flush(File& file);
    void Close(File& file) { file.reset(); }
    bool Delete(const std::u16string& path);
    bool Move(const std::u16string& from, const std::u16string& to, uint32_t flags);
    uint32_t ProcessId();
};

// The merged origin of the running installer's own file.
OriginResult DetermineInstallOrigin(const std::vector<std::string>& hosts);

// Writes install-origin.json into `installDir` (no trailing separator).
bool SaveInstallOrigin(const std::u16string& installDir, const OriginResult& origin, bool existingInstall,
                       std::string_view productId, std::string_view environment);

}  // namespace setupwright
