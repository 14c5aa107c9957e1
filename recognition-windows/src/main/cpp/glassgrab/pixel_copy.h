// The one pixel kernel of window capture: B,G,R,A rows with a row pitch into packed R,G,B,A rows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glassgrab {

// Copies the top-left width x height pixels; source columns from `width` on and rows from `height` on are
// never read. dst receives exactly width * 4 * height bytes.
void CopyBgraToRgba(const uint8_t* src, size_t srcRowPitch, int32_t width, int32_t height, uint8_t* dst);

}  // namespace glassgrab
