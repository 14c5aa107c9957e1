// UTF-8 of the recogniser's UTF-16 texts, for its diagnostic lines.
#pragma once

#include <string>

namespace glyphreader {

// UTF-8 of a UTF-16 text (unpaired surrogates become U+FFFD).
std::string Utf8Of(const std::u16string& text);

}  // namespace glyphreader
