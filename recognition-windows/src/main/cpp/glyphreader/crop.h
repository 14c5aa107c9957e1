// The portable part of text recognition: argument checks, the clamped crop and the copy of only the
// crop's rows and columns from RGBA with a stride into a BGRA plane.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glyphreader {

struct Crop {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// x and y are moved into the frame (not cut), then width and height are cut at its edges.
Crop ClampCrop(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h);

// The frame's own checks: positive size, a stride of at least width x 4, and an array that holds
// height x stride bytes (products without overflow).
bool FrameArgumentsValid(int64_t arrayLength, int32_t width, int32_t height, int32_t stride);

// For each crop row: destination bytes 0..3 of each pixel take source bytes 2, 1, 0, 3.
void CopyCropToBgra(const uint8_t* rgba, int64_t stride, const Crop& crop, uint8_t* plane, int64_t planeStride);

}  // namespace glyphreader
