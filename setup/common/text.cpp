/*
 * Compares and formats UTF-16 text without the locale or the Windows runtime. The prefix and
 * suffix tests cut a piece of equal length and leave the comparison to EqualsIgnoreCase;
 * SignedDecimal puts a sign before what Decimal gives.
 */
#include "text.h"

namespace setup {

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) {
    // The length check comes first because the subtraction is unsigned and would wrap for a longer
    // suffix.
    return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::u16string Decimal(uint64_t value) {
    char16_t digits[20];
    size_t n = 0;
    // Digits come out lowest first, 405 as 5, 0, 4, and are read backwards below. The body runs
    // once even for 0, which gives "0".
    do {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    std::u16string out;
    out.reserve(n);
    while (n > 0) out.push_back(digits[--n]);
    return out;
}

std::u16string SignedDecimal(int64_t value) {
    if (value >= 0) return Decimal(static_cast<uint64_t>(value));
    // Negate in unsigned arithmetic: -INT64_MIN does not fit an int64.
    std::u16string out = Decimal(0 - static_cast<uint64_t>(value));
    out.insert(out.begin(), u'-');
    return out;
}

std::u16string WidenAscii(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // Going through unsigned char keeps a byte above 127 from being sign-extended where char is
    // signed.
    for (char c : text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace setup
