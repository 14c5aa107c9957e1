/*
 * Converts text from standard to modified UTF-8. The check and the conversion share one decoder
 * for 4-byte sequences, so they agree on what needs rewriting. Bytes that it rejects pass through
 * unchanged, one at a time.
 */
#include "scriptvault/text.h"

#include <cstdint>

namespace scriptvault {
namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The code point of a well-formed 4-byte sequence at p (U+10000 to U+10FFFF), or 0.
uint32_t fourByteCodePoint(const unsigned char* p, size_t left) {
    if (left < 4 || p[0] < 0xF0 || p[0] > 0xF4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) {
        return 0;
    }
    const uint32_t cp = (uint32_t(p[0] & 0x07) << 18) | (uint32_t(p[1] & 0x3F) << 12) | (uint32_t(p[2] & 0x3F) << 6) |
                        uint32_t(p[3] & 0x3F);
    // The bit pattern alone admits too much: F0 80 80 80 decodes to 0 and F4 90 80 80 to 0x110000,
    // both refused here.
    return cp >= 0x10000 && cp <= 0x10FFFF ? cp : 0;
}

void appendThreeByte(std::string& out, uint32_t unit) {
    out += char(0xE0 | (unit >> 12));
    out += char(0x80 | ((unit >> 6) & 0x3F));
    out += char(0x80 | (unit & 0x3F));
}

}  // namespace

bool isModifiedUtf8AsIs(const char* bytes, size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length && p[i] != 0; ++i) {
        if (p[i] >= 0xF0 && fourByteCodePoint(p + i, length - i) != 0) {
            return false;
        }
    }
    return true;
}

std::string toModifiedUtf8(const char* bytes, size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    std::string out;
    out.reserve(length + 8);
    for (size_t i = 0; i < length && p[i] != 0;) {
        const uint32_t cp = p[i] >= 0xF0 ? fourByteCodePoint(p + i, length - i) : 0;
        if (cp == 0) {
            out += char(p[i]);
            ++i;
            continue;
        }
        // U+1F600 gives v = 0xF600, so the halves are D83D and DE00, written as ED A0 BD and ED B8
        // 80.
        const uint32_t v = cp - 0x10000;
        appendThreeByte(out, 0xD800 | (v >> 10));
        appendThreeByte(out, 0xDC00 | (v & 0x3FF));
        i += 4;
    }
    return out;
}

}  // namespace scriptvault
