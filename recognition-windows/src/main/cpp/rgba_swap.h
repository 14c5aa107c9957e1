// The pixel kernel both frame-handling libraries need: one row of 4-byte pixels with bytes 0 and 2
// exchanged (B,G,R,A <-> R,G,B,A). Header-only, so each library carries its own copy.
#pragma once

#include <cstdint>
#include <cstring>

namespace pixels {

// Works on 32-bit words so the compiler turns it into a vector shuffle.
__attribute__((optimize("O3"))) inline void swapRedBlueRow(const uint8_t* __restrict src, uint8_t* __restrict dst,
                                                           int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, src + 4 * i, 4);
        const uint32_t swapped = (v & 0xFF00FF00u) | ((v & 0x000000FFu) << 16) | ((v >> 16) & 0x000000FFu);
        std::memcpy(dst + 4 * i, &swapped, 4);
    }
}

}  // namespace pixels
