// The frame copy's pixel kernel against a plain memcpy of the same bytes, at two frame sizes with a
// padded row pitch (as the staging texture has).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "glassgrab/pixel_copy.h"

namespace {

// A synthetic frame with 64 bytes of padding after each source row and a packed destination. At
// 1920 x 1080 the pitch is 7744 bytes, while a destination row takes 7680.
struct Frame {
    int32_t width, height;
    size_t pitch;
    std::vector<uint8_t> src, dst;
    Frame(int32_t w, int32_t h) : width(w), height(h), pitch(size_t(w) * 4 + 64) {
        src.resize(pitch * size_t(h));
        // The factor is odd, so the four bytes of a pixel always differ; the first pixel is 0, 31,
        // 62, 93.
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 31);
        dst.resize(size_t(w) * 4 * size_t(h));
    }
};

void BM_BgraToRgba(benchmark::State& state) {
    Frame f(int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state) {
        glassgrab::CopyBgraToRgba(f.src.data(), f.pitch, f.width, f.height, f.dst.data());
        // These two calls make the compiler treat the output as used, so the copy can't be dropped
        // from the loop.
        benchmark::DoNotOptimize(f.dst.data());
        benchmark::ClobberMemory();
    }
    // The first blue byte, 0, must land in the third output byte; an unswapped copy would leave 62
    // there.
    if (f.dst[2] != f.src[0]) state.SkipWithError("channels not swapped");
    // Counts packed output bytes without the padding, as the memcpy baseline does, so the two
    // throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.dst.size()));
}

void BM_MemcpyRows(benchmark::State& state) {
    Frame f(int32_t(state.range(0)), int32_t(state.range(1)));
    const size_t row = size_t(f.width) * 4;
    for (auto _ : state) {
        // Copies row by row, because source and destination advance by different strides.
        for (int32_t y = 0; y < f.height; ++y) std::memcpy(f.dst.data() + row * y, f.src.data() + f.pitch * y, row);
        benchmark::DoNotOptimize(f.dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.dst.size()));
}

}  // namespace

BENCHMARK(BM_BgraToRgba)->Args({1920, 1080})->Args({3840, 2160});
BENCHMARK(BM_MemcpyRows)->Args({1920, 1080})->Args({3840, 2160});
BENCHMARK_MAIN();
