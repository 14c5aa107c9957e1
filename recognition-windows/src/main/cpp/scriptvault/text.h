// Lua text on its way to Java. Lua strings are standard UTF-8 and may hold zero bytes; NewStringUTF takes
// modified UTF-8 up to the first zero byte, where a character outside the basic plane is a surrogate pair
// of two 3-byte sequences.
#pragma once

#include <cstddef>
#include <string>

namespace scriptvault {

// The bytes before the first zero byte, with each well-formed 4-byte sequence rewritten as its surrogate
// pair; every other byte is kept as it is.
std::string toModifiedUtf8(const char* bytes, size_t length);

// True when toModifiedUtf8 would change nothing before the first zero byte (the common case: no copy needed).
bool isModifiedUtf8AsIs(const char* bytes, size_t length);

}  // namespace scriptvault
