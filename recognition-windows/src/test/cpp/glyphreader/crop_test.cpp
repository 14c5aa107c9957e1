/*
 * Checks the three steps that bring a crop out of an RGBA frame: testing the frame's arguments,
 * fitting the crop to the frame, and copying it as BGRA into a plane with its own stride. The copy
 * relies on the other two, since it is handed bare pointers and no buffer sizes. On Linux, page
 * protection also shows that it does not read beyond the crop's rows or their right edge.
 */
#include "glyphreader/crop.h"

#include <gtest/gtest.h>

#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace glyphreader {
namespace {

// In the 100 x 60 frame a negative origin moves to 0 and keeps the size, while an overhang on the
// right or bottom is cut: x 80 with width 50 leaves 20. An origin beyond the frame stops at its
// edge with size 0. A negative size passes through unchanged, so empty() has to treat it like 0.
TEST(Crop, ClampMovesIntoTheFrameThenCutsAtItsEdges) {
    const struct {
        const char* what;
        int32_t x, y, w, h;
        Crop expected;
    } rows[] = {
        {"inside", 10, 20, 30, 40, {10, 20, 30, 40}},
        {"left of the frame moves, not cuts", -10, 0, 50, 10, {0, 0, 50, 10}},
        {"above the frame moves", 0, -5, 10, 20, {0, 0, 10, 20}},
        {"past the right edge is cut", 80, 0, 50, 10, {80, 0, 20, 10}},
        {"past the bottom edge is cut", 0, 50, 10, 30, {0, 50, 10, 10}},
        {"x at the width is empty", 100, 0, 10, 10, {100, 0, 0, 10}},
        {"y at the height is empty", 0, 60, 10, 10, {0, 60, 10, 0}},
        {"wholly outside", 500, 500, 10, 10, {100, 60, 0, 0}},
        {"zero width", 5, 5, 0, 10, {5, 5, 0, 10}},
        {"negative height", 5, 5, 10, -3, {5, 5, 10, -3}},
    };
    for (const auto& row : rows) {
        const Crop c = ClampCrop(100, 60, row.x, row.y, row.w, row.h);
        EXPECT_EQ(row.expected.x, c.x) << row.what;
        EXPECT_EQ(row.expected.y, c.y) << row.what;
        EXPECT_EQ(row.expected.w, c.w) << row.what;
        EXPECT_EQ(row.expected.h, c.h) << row.what;
        EXPECT_EQ(row.expected.w <= 0 || row.expected.h <= 0, c.empty()) << row.what;
    }
}

TEST(Crop, FrameChecksComputeHeightTimesStrideWithoutOverflow) {
    // Five rows of 40 bytes need exactly 200; one byte less fails, and so does a stride of 39 for
    // ten 4-byte pixels.
    EXPECT_TRUE(FrameArgumentsValid(4 * 10 * 5, 10, 5, 40));
    EXPECT_FALSE(FrameArgumentsValid(4 * 10 * 5 - 1, 10, 5, 40));
    EXPECT_FALSE(FrameArgumentsValid(1000, 10, 5, 39));
    EXPECT_FALSE(FrameArgumentsValid(1000, 0, 5, 40));
    EXPECT_FALSE(FrameArgumentsValid(1000, 10, -1, 40));
    EXPECT_FALSE(FrameArgumentsValid(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX));  // would wrap in 32 bits
    EXPECT_FALSE(FrameArgumentsValid(1000, 0x40000000, 1, INT32_MAX));              // width x 4 overflows
}

TEST(Crop, CopyReordersChannelsIntoAPaddedPlane) {
    // Rows are 24 bytes of pixels plus 8 of padding, so mixing up width and stride would shift the
    // second row.
    const int32_t width = 6, height = 4, stride = width * 4 + 8;
    std::vector<uint8_t> rgba(size_t(stride) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) rgba[size_t(y) * stride + x * 4 + c] = uint8_t(16 * y + 4 * x + c);
    // The first pixel copied is x 2, y 1, whose bytes are 24, 25, 26, 27; it must land in the
    // plane as 26, 25, 24, 27.
    const Crop crop{2, 1, 3, 2};
    const int64_t planeStride = 3 * 4 + 4;
    // The frame's pixel bytes go no higher than 71, so the fill value 0xCD cannot be mistaken for
    // a copied one.
    std::vector<uint8_t> plane(size_t(planeStride) * 2, 0xCD);
    CopyCropToBgra(rgba.data(), stride, crop, plane.data(), planeStride);
    for (int32_t i = 0; i < 2; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            const uint8_t* s = rgba.data() + size_t(1 + i) * stride + (2 + j) * 4;
            const uint8_t* d = plane.data() + i * planeStride + j * 4;
            EXPECT_EQ(s[2], d[0]);
            EXPECT_EQ(s[1], d[1]);
            EXPECT_EQ(s[0], d[2]);
            EXPECT_EQ(s[3], d[3]);
        }
        EXPECT_EQ(0xCD, plane[size_t(i * planeStride + 12)]);  // the plane's padding is left alone
    }
}

#ifdef __linux__
// Rows outside the crop, and everything right of it, lie in pages that fault when read.
TEST(Crop, CopyNeverReadsOutsideTheCrop) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages a row is 2048 pixels, or 8192 bytes, so each row starts on a page
    // boundary and its halves can be protected separately.
    const int32_t width = int32_t(page / 4) * 2;  // two pages per row
    const int64_t stride = int64_t(width) * 4;
    const int32_t height = 6;
    auto* frame =
        static_cast<uint8_t*>(mmap(nullptr, size_t(stride) * height, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(MAP_FAILED, frame);
    // The crop ends exactly where the first page does: (1014 + 10) x 4 = 4096. One byte further
    // right faults.
    const Crop crop{int32_t(page / 4) - 10, 2, 10, 3};  // the last 10 pixels of each row's first page
    for (int32_t y = crop.y; y < crop.y + crop.h; ++y) {
        uint8_t* firstPage = frame + y * stride;
        // Opens the first page of the crop's three rows only. Bytes left of the crop share that
        // page, so reading them would go unnoticed.
        ASSERT_EQ(0, mprotect(firstPage, page, PROT_READ | PROT_WRITE));
        for (size_t i = 0; i < page; ++i) firstPage[i] = uint8_t(i);
    }
    std::vector<uint8_t> plane(size_t(crop.w) * 4 * crop.h);
    CopyCropToBgra(frame, stride, crop, plane.data(), int64_t(crop.w) * 4);
    // The crop starts 40 bytes before the page's end, and the plane's first byte is blue, two
    // bytes further on: 4058 mod 256 = 218 with 4096-byte pages.
    EXPECT_EQ(uint8_t((page - 40) + 2), plane[0]);
    munmap(frame, size_t(stride) * height);
}
#endif

}  // namespace
}  // namespace glyphreader
