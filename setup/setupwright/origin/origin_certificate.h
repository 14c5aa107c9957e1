// Origin tag in the certificate table of the installer's own signature. The table lies outside the
// signature's image hash, so a download service can write a token into the tag slot after signing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "origin_files.h"
#include "origin_result.h"

namespace setupwright {

inline constexpr size_t kMaxCertificateTableBytes = 1048576;

// "no_tag", "invalid_source", "conflict", "no_token", or "found" with transport "certificate".
OriginResult FindSignatureOriginTag(std::span<const uint8_t> bytes);

// Where a PE file's certificate table lies, from its headers.
struct CertificateTableEntry {
    uint32_t offset = 0;
    uint32_t size = 0;
};

namespace origin_detail {

// Exact reads at an offset of one open file whose size was taken once.
template <class Files>
class ExactReader {
public:
    ExactReader(Files& files, typename Files::File& file, uint64_t size) : files_(files), file_(file), size_(size) {}

    // Refuses (without reading) a range that does not lie inside the file.
    bool ReadExactAt(uint64_t offset, uint32_t count, void* buffer) {
        if (offset > size_ || size_ - offset < count) return false;
        uint32_t got = 0;
        return files_.Seek(file_, offset) && files_.Read(file_, buffer, count, got) && got == count;
    }

private:
    Files& files_;
    typename Files::File& file_;
    uint64_t size_;
};

inline uint32_t LittleEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The security directory entry, or false when the headers are damaged or foreign.
template <class Reader>
bool ReadSecurityDirectory(Reader& reader, CertificateTableEntry& entry, uint64_t& entryEnd) {
    uint8_t dos[64];
    if (!reader.ReadExactAt(0, sizeof dos, dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    const auto peOffset = static_cast<int32_t>(LittleEndian32(dos + 60));
    if (peOffset < 1 || peOffset > 1048576) return false;
    uint8_t signature[4];
    if (!reader.ReadExactAt(static_cast<uint64_t>(peOffset), 4, signature) || LittleEndian32(signature) != 0x4550u)
        return false;
    uint8_t magicBytes[2];
    const uint64_t optionalHeader = static_cast<uint64_t>(peOffset) + 24;
    if (!reader.ReadExactAt(optionalHeader, 2, magicBytes)) return false;
    const unsigned magic = magicBytes[0] | (magicBytes[1] << 8);
    uint64_t directory;
    if (magic == 0x20B) {
        directory = optionalHeader + 144;
    } else if (magic == 0x10B) {
        directory = optionalHeader + 128;
    } else {
        return false;
    }
    uint8_t raw[8];
    if (!reader.ReadExactAt(directory, 8, raw)) return false;
    entry.offset = LittleEndian32(raw);
    entry.size = LittleEndian32(raw + 4);
    entryEnd = directory + 8;
    return true;
}

}  // namespace origin_detail

// Reads the certificate table of the file at `path` with a few bounded reads and looks for the tag:
// "read_error" when the file cannot be opened or the announced table cannot be read whole, "no_tag" for
// damaged or foreign headers and missing or oversized tables, else FindSignatureOriginTag's result.
template <class Files>
OriginResult ReadOwnCertificateTable(Files& files, const std::u16string& path) {
    const OriginResult noTag = OriginWithStatus(kOriginNoTag);
    uint32_t error = 0;
    typename Files::File file = files.OpenRead(path, true, error);
    if (!files.IsOpen(file)) return OriginWithStatus(kOriginReadError);
    uint64_t size = 0;
    if (!files.FileSize(file, size) || size < 64) return noTag;
    origin_detail::ExactReader<Files> reader(files, file, size);
    CertificateTableEntry entry;
    uint64_t entryEnd = 0;
    if (!origin_detail::ReadSecurityDirectory(reader, entry, entryEnd)) return noTag;
    if (entry.offset == 0 || entry.size < 8 || entry.size > kMaxCertificateTableBytes || entry.offset < entryEnd)
        return noTag;
    std::vector<uint8_t> table(entry.size, 0);
    if (!reader.ReadExactAt(entry.offset, entry.size, table.data())) return OriginWithStatus(kOriginReadError);
    return FindSignatureOriginTag(table);
}

}  // namespace setupwright
