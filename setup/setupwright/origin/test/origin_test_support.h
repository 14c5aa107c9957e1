// Tokens, tag slots and a minimal PE file for the origin tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "origin_result.h"
#include "product.h"
#include "text.h"

namespace setupwright::test {

inline const std::string kToken = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcde";
inline const std::string kOtherToken = "zYxWvUtSrQpOnMlKjIhGfEdCbA9876543210_-ZZZZZ";

using setup::WidenAscii;

// The first accepted file-name prefix: the product's display name and a hyphen.
inline const std::u16string kDisplayPrefix = std::u16string(setup::product::kDisplayName) + u"-";

inline const std::string kMarker = "ZUNTH_PC_ORIGIN_V1:";
inline const std::string kZeros43(43, '\0');
inline const std::string kZero(1, '\0');

// The extension value the signature carries: marker, slot, terminator, zeros to 256 bytes.
inline std::string Slot(const std::string& token) {
    std::string value = kMarker + token + kZero;
    value.resize(256, '\0');
    return value;
}

// A minimal PE file: DOS header, PE signature, optional-header magic and the security directory entry,
// then the certificate table at `tableOffset`.
struct PeFile {
    int32_t peOffset = 0x80;
    uint16_t magic = 0x20B;
    uint32_t tableOffset = 0x400;
    std::string table = Slot(kToken);
    int64_t announcedSize = -1;  // the directory's size when not the table's
    std::string dos = "MZ";
    std::string signature = std::string("PE\0\0", 4);
    size_t cutTo = 0;  // when not 0, the file's length

    std::vector<uint8_t> Build() const {
        const size_t headersEnd = peOffset > 0 ? size_t(peOffset) + 24 + 144 + 8 : 64;
        std::vector<uint8_t> file(std::max({size_t{0x200}, headersEnd, size_t{tableOffset} + table.size()}), 0);
        std::copy(table.begin(), table.end(), file.begin() + tableOffset);
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        std::copy(dos.begin(), dos.end(), file.begin());
        put32(60, static_cast<uint32_t>(peOffset));
        if (peOffset > 0) {
            std::copy(signature.begin(), signature.end(), file.begin() + peOffset);
            file[peOffset + 24] = static_cast<uint8_t>(magic);
            file[peOffset + 25] = static_cast<uint8_t>(magic >> 8);
            const size_t directory = peOffset + 24 + (magic == 0x10B ? 128 : 144);
            put32(directory, tableOffset);
            put32(directory + 4,
                  announcedSize >= 0 ? static_cast<uint32_t>(announcedSize) : static_cast<uint32_t>(table.size()));
        }
        if (cutTo != 0) file.resize(cutTo);
        return file;
    }
};

}  // namespace setupwright::test

namespace setupwright {

// Readable test failures.
inline void PrintTo(const OriginResult& r, std::ostream* out) {
    *out << "{" << r.status << ", \"" << r.token << "\", " << r.transport << "}";
}

}  // namespace setupwright
