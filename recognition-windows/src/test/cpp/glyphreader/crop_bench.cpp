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
    return index == 0 ? Case{1920, 1080, {0, 0, 1920, 1080}} : Case{3840, 2160, {1700, 1000, 400, 100}};
}

// The frame and the crop's plane of one benchmark case.
struct Buffers {
    Case c;
    int64_t stride, planeStride;
    std::vector<uint8_t> frame, plane;
    explicit Buffers(const benchmark::State& state)
        : c(caseOf(int(state.range(0)))),
          stride(int64_t(c.width) * 4),
          planeStride(int64_t(c.crop.w) * 4),
          frame(size_t(stride) * c.height, 0x5A),
          plane(size_t(planeStride) * c.crop.h) {}
};

void BM_CropCopy(benchmark::State& state) {
    Buffers b(state);
    for (auto _ : state) {
        glyphreader::CopyCropToBgra(b.frame.data(), b.stride, b.c.crop, b.plane.data(), b.planeStride);
        benchmark::DoNotOptimize(b.plane.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.plane.size()));
}

void BM_CropMemcpy(benchmark::State& state) {
    Buffers b(state);
    const glyphreader::Crop& crop = b.c.crop;
    for (auto _ : state) {
        for (int32_t i = 0; i < crop.h; ++i) {
            std::memcpy(b.plane.data() + i * b.planeStride, b.frame.data() + (crop.y + i) * b.stride + crop.x * 4,
                        size_t(b.planeStride));
        }
        benchmark::DoNotOptimize(b.plane.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.plane.size()));
}

}  // namespace

BENCHMARK(BM_CropCopy)->Arg(0)->Arg(1);
BENCHMARK(BM_CropMemcpy)->Arg(0)->Arg(1);
BENCHMARK_MAIN();
