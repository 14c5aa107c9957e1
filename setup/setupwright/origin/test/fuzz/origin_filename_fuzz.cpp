// The file-name reader over arbitrary UTF-16 names (the input's bytes as little-endian units).
#include <cstdint>
#include <string>

#include "origin_filename.h"
#include "origin_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string name;
    // Bytes 2D 00 become the unit 0x002D, "-". An odd last byte is dropped.
    for (size_t i = 0; i + 1 < size; i += 2) name.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const setupwright::OriginResult r = setupwright::ParseOriginFromFileName(name);
    using namespace setupwright;
    fuzz::CheckOrigin(r, {kOriginFound, kOriginNoToken, kOriginInvalidSource}, kTransportFilename);
    // A found token must stand in the name exactly as returned, right after "--at-", so the reader
    // can neither alter nor invent one.
    if (r.status == kOriginFound) {
        const std::string tail = "--at-" + r.token;
        if (name.find(std::u16string(tail.begin(), tail.end())) == std::u16string::npos) std::abort();
    }
    return 0;
}
