/*
 * Checks the channel swap and cropping of CopyBgraToRgba on small buffers whose bytes encode their
 * own position. A padded surface larger than the content comes first, then a single unpadded
 * pixel.
 */
#include "glassgrab/pixel_copy.h"

#include <gtest/gtest.h>

#include <vector>

namespace glassgrab {
namespace {

TEST(PixelCopy, PaddedBgraRowsBecomePackedRgbaOfTheContentOnly) {
    const int32_t surfaceW = 7, surfaceH = 5, w = 3, h = 2;
    // 40 bytes a row: 28 of pixels and 12 of padding, which keep the 0xEE fill.
    const size_t pitch = surfaceW * 4 + 12;
    std::vector<uint8_t> src(pitch * surfaceH, 0xEE);
    for (int32_t y = 0; y < surfaceH; ++y) {
        for (int32_t x = 0; x < surfaceW; ++x) {
            uint8_t* p = src.data() + y * pitch + x * 4;
            // Each channel has its own value range, so a swapped channel or wrong row shows up:
            // pixel (2, 1) is B 12, G 112, R 202, A 51.
            p[0] = uint8_t(10 * y + x);        // B
            p[1] = uint8_t(100 + 10 * y + x);  // G
            p[2] = uint8_t(200 + x);           // R
            p[3] = uint8_t(50 + y);            // A
        }
    }
    std::vector<uint8_t> dst(w * 4 * h + 4, 0x11);  // one guard pixel after the end
    CopyBgraToRgba(src.data(), pitch, w, h, dst.data());
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* q = dst.data() + (y * w + x) * 4;
            EXPECT_EQ(uint8_t(200 + x), q[0]);
            EXPECT_EQ(uint8_t(100 + 10 * y + x), q[1]);
            EXPECT_EQ(uint8_t(10 * y + x), q[2]);
            EXPECT_EQ(uint8_t(50 + y), q[3]);
        }
    }
    // The guard pixel must keep its 0x11 bytes; a copy of more than w x h pixels would overwrite
    // it.
    EXPECT_EQ(std::vector<uint8_t>(4, 0x11), std::vector<uint8_t>(dst.end() - 4, dst.end()));

    const uint8_t one[4] = {1, 2, 3, 4};  // B=1 G=2 R=3 A=4
    uint8_t out[4];
    CopyBgraToRgba(one, 4, 1, 1, out);
    EXPECT_EQ((std::vector<uint8_t>{3, 2, 1, 4}), std::vector<uint8_t>(out, out + 4));
}

}  // namespace
}  // namespace glassgrab
