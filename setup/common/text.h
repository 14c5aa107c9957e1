// Small text rules over UTF-16 shared by the installer and the uninstaller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "drive_letter.h"

namespace setup {

// Case folding of A to Z only, as _wcsicmp does in the C locale.
constexpr char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);
bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix);
bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix);

// A path of at least 3 units: a drive letter (A-Z, a-z), a colon, then a backslash or a slash.
constexpr bool IsDriveForm(std::u16string_view path) {
    return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

std::u16string Decimal(uint64_t value);
std::u16string SignedDecimal(int64_t value);
// ASCII text (the bytes 0 to 127) widened unit by unit.
std::u16string WidenAscii(std::string_view text);

}  // namespace setup
