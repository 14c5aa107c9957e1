/*
 * Converts a pitched image one row at a time, leaving the channel swap to swapRedBlueRow.
 */
#include "glassgrab/pixel_copy.h"

#include "rgba_swap.h"

namespace glassgrab {

void CopyBgraToRgba(const uint8_t* src, size_t srcRowPitch, int32_t width, int32_t height, uint8_t* dst) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        // Source rows advance by the pitch, destination rows by rowBytes.
        pixels::swapRedBlueRow(src + srcRowPitch * static_cast<size_t>(y), dst + rowBytes * static_cast<size_t>(y),
                               width);
    }
}

}  // namespace glassgrab
