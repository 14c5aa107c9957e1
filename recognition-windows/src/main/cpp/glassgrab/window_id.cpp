#include "glassgrab/window_id.h"

#include <cinttypes>
#include <cstdio>
#include <stdexcept>

#include "glassgrab/errors.h"

namespace glassgrab {

std::string FormatWindowId(uint64_t handle) {
    char text[32];
    std::snprintf(text, sizeof text, "hwnd:%" PRIX64, handle);
    return text;
}

namespace {

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

uint64_t ParseWindowIdValue(const std::string& id) {
    if (id.size() < 5 || id.compare(0, 5, "hwnd:") != 0) {
        throw std::runtime_error(kInvalidWindowId);
    }
    // strtoull with base 16, written out so both C runtimes give the same answer (they differ on "0x").
    const size_t n = id.size();
    size_t i = 5;
    while (i < n && isCSpace(id[i])) ++i;
    bool negative = false;
    if (i < n && (id[i] == '+' || id[i] == '-')) {
        negative = id[i] == '-';
        ++i;
    }
    // "0x" is a prefix only when a hex digit follows it; otherwise the "0" alone is the number.
    if (i + 2 < n && id[i] == '0' && (id[i + 1] == 'x' || id[i + 1] == 'X') && hexDigit(id[i + 2]) >= 0) {
        i += 2;
    }
    uint64_t value = 0;
    bool digits = false;
    bool overflow = false;
    for (; i < n; ++i) {
        const int d = hexDigit(id[i]);
        if (d < 0) break;
        digits = true;
        if (value > (UINT64_MAX >> 4)) {
            overflow = true;
        }
        value = (value << 4) | static_cast<uint64_t>(d);
    }
    if (!digits) {
        throw std::invalid_argument(kStoullInvalid);
    }
    if (overflow) {
        throw std::out_of_range(kStoullRange);
    }
    return negative ? (0 - value) : value;  // strtoull negates in unsigned arithmetic
}

bool IsWindowsWhiteSpace(char16_t c) {
    // The units the Windows C runtime's iswspace answers true for (measured), not the host's locale tables.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsBlankTitle(const std::u16string& title) {
    for (char16_t c : title) {
        if (!IsWindowsWhiteSpace(c)) return false;
    }
    return true;
}

std::u16string ReplaceUnpairedSurrogates(std::u16string text) {
    const auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    const auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    for (size_t i = 0; i < text.size(); ++i) {
        if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) {
            ++i;  // a pair: both units stay
        } else if (isHigh(text[i]) || isLow(text[i])) {
            text[i] = u'\uFFFD';
        }
    }
    return text;
}

std::u16string ExecutableNameFromPath(const std::u16string& path) {
    const size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

}  // namespace glassgrab
