// The buffer test shared by the two path functions.
#pragma once

#include <cstddef>

namespace oldhostshim {

// The longest buffer, in characters, that a path function accepts.
inline constexpr std::size_t kMaxPathChars = 0x8000;

// True, with the index of the first NUL, when the buffer is usable: not null, 1 to kMaxPathChars characters,
// and terminated within them. Never reads past `size` characters, so a buffer may end at unmapped memory.
template <class Char>
bool FindPathTerminator(const Char* path, std::size_t size, std::size_t* index) {
    if (path == nullptr || size == 0 || size > kMaxPathChars) {
        return false;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (path[i] == Char{}) {
            *index = i;
            return true;
        }
    }
    return false;
}

}  // namespace oldhostshim
