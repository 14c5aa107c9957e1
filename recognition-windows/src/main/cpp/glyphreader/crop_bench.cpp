// The crop copy into the bitmap plane against a memcpy of the same bytes: a full 1920 x 1080 crop, and a
// 400 x 100 crop of a 3840 x 2160 frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "glyphreader/crop.h"

namespace {

struct Case {
    int32_t width, height;
    glyphreader::Crop crop;
};

Case caseOf(int index) {
    // Index 1 reads 1600 bytes from each row while the rows lie 15360 bytes apart, so it also
    // measures the jumps between rows.
    return index == 0 ? Case{1920, 1080, {0, 0, 1920, 1080}} : Case{3840, 2160, {1700, 1000, 400, 100}};
}

void BM_CropCopy(benchmark::State& state) {
    const Case c = caseOf(int(state.range(0)));
    const int64_t stride = int64_t(c.width) * 4;
    std::vector<uint8_t> frame(size_t(stride) * c.height, 0x5A);
    const int64_t planeStride = int64_t(c.crop.w) * 4;
    std::vector<uint8_t> plane(size_t(planeStride) * c.crop.h);
    for (auto _ : state) {
        glyphreader::CopyCropToBgra(frame.data(), stride, c.crop, plane.data(), planeStride);
        // The pair makes the compiler treat the plane as read after each pass; without it the copy
        // could be dropped as unused work.
        benchmark::DoNotOptimize(plane.data());
        benchmark::ClobberMemory();
    }
    // Counts the crop's bytes, not the frame's: 8294400 per pass for index 0 and 160000 for index
    // 1.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plane.size()));
}

// The baseline keeps the same buffers and row loop but leaves the channels in place, so the gap
// between the two rates is the cost of the swap.
void BM_CropMemcpy(benchmark::State& state) {
    const Case c = caseOf(int(state.range(0)));
    const int64_t stride = int64_t(c.width) * 4;
    std::vector<uint8_t> frame(size_t(stride) * c.height, 0x5A);
    const int64_t planeStride = int64_t(c.crop.w) * 4;
    std::vector<uint8_t> plane(size_t(planeStride) * c.crop.h);
    for (auto _ : state) {
        for (int32_t i = 0; i < c.crop.h; ++i) {
            // For index 1 the first row starts at byte 1000 x 15360 + 1700 x 4 = 15366800.
            std::memcpy(plane.data() + i * planeStride, frame.data() + (c.crop.y + i) * stride + c.crop.x * 4,
                        size_t(planeStride));
        }
        benchmark::DoNotOptimize(plane.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plane.size()));
}

}  // namespace

BENCHMARK(BM_CropCopy)->Arg(0)->Arg(1);
BENCHMARK(BM_CropMemcpy)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
