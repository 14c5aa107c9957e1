// The per-frame update on five scenes at 1080p and 2160p, each beside a floor: one pass that only reads the
// sample pixel of every cell of the same grid. Prints the update's median, its ratio to the floor and the heap
// allocations of one steady-state update.
//   scripts/bench.sh tableseer_preprocess_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "session.h"
#include "test_frame.h"

namespace {

bool gCounting = false;
uint64_t gAllocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tableseer {
namespace {

enum class Scene { Idle, FewBlocks, ChainMerge, SparseArea, LongWhite };
const char* const kSceneNames[] = {"idle", "few_blocks", "chain_merge", "sparse_area", "long_white"};

struct Size {
    int32_t width;
    int32_t height;
};
const Size kSizes[] = {{1920, 1080}, {3840, 2160}};

// Scenes are drawn on a 1920-wide canvas and scaled with the frame.
struct Painter {
    TestFrame& frame;
    int32_t scale;
    void white(int32_t l, int32_t t, int32_t r, int32_t b) {
        frame.white({l * scale, t * scale, r * scale, b * scale});
    }
};

// The frames that one scene alternates between (a single frame for the static scenes).
std::vector<TestFrame> sceneFrames(Scene scene, Size size) {
    std::vector<TestFrame> frames;
    frames.reserve(2);  // the painters hold on to the frames
    frames.emplace_back(size.width, size.height);
    Painter p{frames[0], size.width / 1920};
    switch (scene) {
        case Scene::Idle:
            break;
        case Scene::FewBlocks:
            p.white(100, 100, 260, 220);
            p.white(700, 300, 820, 420);
            p.white(1300, 600, 1500, 760);
            p.white(400, 800, 520, 900);
            break;
        case Scene::ChainMerge:
            // Blocks 40 × 30 with 20-pixel gaps: separate regions, each row merging into one.
            for (int32_t y = 10; y + 30 <= 1080; y += 50) {
                for (int32_t x = 10; x + 40 <= 1920; x += 60) p.white(x, y, x + 40, y + 30);
            }
            break;
        case Scene::SparseArea:
            // A lattice of 10-pixel lines every 60 pixels: one large region of low white density.
            for (int32_t y = 100; y < 900; y += 60) p.white(200, y, 1600, y + 10);
            for (int32_t x = 200; x < 1600; x += 60) p.white(x, 100, x + 10, 900);
            break;
        case Scene::LongWhite: {
            // Two large areas that take turns being white: the one just turned white has been active longer
            // than the stale limit, so every update runs the stale pass over it.
            frames.emplace_back(size.width, size.height);
            p.white(100, 100, 900, 900);
            Painter q{frames[1], p.scale};
            q.white(1000, 100, 1800, 900);
            break;
        }
    }
    return frames;
}

PreprocessUpdateConfig benchConfig() {
    PreprocessUpdateConfig config;
    config.gridCells = 378;
    config.specialEnabled = false;
    return config;
}

void updateBench(benchmark::State& state, Scene scene, Size size) {
    const std::vector<TestFrame> frames = sceneFrames(scene, size);
    const PreprocessUpdateConfig config = benchConfig();
    const std::vector<NormalizedBox> noExclusions;
    ActiveRegionSession session;
    // The static scenes keep one time, so nothing turns stale while the benchmark runs; the stale scene
    // steps past the stale limit on every update.
    const int64_t step = scene == Scene::LongWhite ? 6000 : 0;
    int64_t timeMs = 1000;
    size_t frameIndex = 0;
    int64_t regions = 0;
    auto update = [&] {
        const TestFrame& f = frames[frameIndex];
        frameIndex = (frameIndex + 1) % frames.size();
        timeMs += step;
        PreprocessFrameResult r =
            updateSession(session, f.data(), f.width, f.height, f.stride, 1, timeMs, config, noExclusions);
        regions += r.stats.candidateCount;
        benchmark::DoNotOptimize(r);
    };
    for (int i = 0; i < 8; ++i) update();  // lay-out, confirmed tracks: steady state from here
    regions = 0;
    gAllocations = 0;
    gCounting = true;
    for (auto _ : state) update();
    gCounting = false;
    state.counters["allocs_per_update"] =
        benchmark::Counter(static_cast<double>(gAllocations), benchmark::Counter::kAvgIterations);
    state.counters["candidates"] = benchmark::Counter(static_cast<double>(regions), benchmark::Counter::kAvgIterations);
}

void floorBench(benchmark::State& state, Scene scene, Size size) {
    const std::vector<TestFrame> frames = sceneFrames(scene, size);
    ActiveRegionSession session;
    const TestFrame& f = frames[0];
    updateSession(session, f.data(), f.width, f.height, f.stride, 1, 1000, benchConfig(), {});
    const std::vector<int64_t>& offsets = session.cellByteOffset;
    for (auto _ : state) {
        uint32_t sum = 0;
        const uint8_t* pixels = f.data();
        for (const int64_t offset : offsets) sum += pixels[offset] + pixels[offset + 1] + pixels[offset + 2];
        benchmark::DoNotOptimize(sum);
    }
}

std::string caseName(const char* kind, Scene scene, Size size) {
    return std::string(kind) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/" +
           kSceneNames[static_cast<int>(scene)];
}

// Console output as usual, and the medians kept for the closing table of ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            medianNs_[name] = run.GetAdjustedRealTime() * timeUnitToNs(run.time_unit);
            const auto allocs = run.counters.find("allocs_per_update");
            if (allocs != run.counters.end()) allocs_[name] = allocs->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        std::printf("\n%-28s %14s %14s %8s %12s\n", "scene", "update (us)", "floor (us)", "ratio", "allocs/upd");
        for (const Size size : kSizes) {
            for (int s = 0; s < 5; ++s) {
                const Scene scene = static_cast<Scene>(s);
                const auto update = medianNs_.find(caseName("update", scene, size));
                const auto floor = medianNs_.find(caseName("floor", scene, size));
                if (update == medianNs_.end() || floor == medianNs_.end()) continue;
                const std::string label =
                    std::to_string(size.width) + "x" + std::to_string(size.height) + " " + kSceneNames[s];
                const auto allocs = allocs_.find(update->first);
                std::printf("%-28s %14.1f %14.1f %8.2f %12.1f\n", label.c_str(), update->second / 1000.0,
                            floor->second / 1000.0, update->second / floor->second,
                            allocs == allocs_.end() ? 0.0 : allocs->second);
            }
        }
    }

private:
    static double timeUnitToNs(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond:
                return 1e9;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kMicrosecond:
                return 1e3;
            default:
                return 1;
        }
    }

    std::map<std::string, double> medianNs_;
    std::map<std::string, double> allocs_;
};

void registerAll() {
    for (const Size size : kSizes) {
        for (int s = 0; s < 5; ++s) {
            const Scene scene = static_cast<Scene>(s);
            benchmark::RegisterBenchmark(caseName("update", scene, size).c_str(), updateBench, scene, size)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark(caseName("floor", scene, size).c_str(), floorBench, scene, size)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
        }
    }
}

}  // namespace
}  // namespace tableseer

int main(int argc, char** argv) {
    tableseer::registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tableseer::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
