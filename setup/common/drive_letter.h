// The one drive-letter predicate of the installer and the uninstaller: A-Z and a-z only. The Windows
// runtime's iswalpha also holds for full-width and CJK letters, which name no drive.
#pragma once

namespace setup {

constexpr bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace setup
