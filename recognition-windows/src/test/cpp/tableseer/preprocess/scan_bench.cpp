// Ring scan and on-demand scans on 1920 x 1080 frames, each beside a floor that does the least the scan
// must do: one rule pass over every cell (ring scan), one plain 8-neighbour flood fill (area scans).
// After the run the ratios of scan to floor are printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cells.h"
#include "hand_color_scan.h"
#include "special_area_scan.h"
#include "stages.h"
#include "test_frame.h"
#include "test_rules.h"
#include "white_connections.h"

namespace tableseer {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr double kPi = 3.141592653589793;

// The values travel as benchmark arguments and index kSceneNames, so both lists must keep the same
// order: kSpecks is 2 and prints as "specks".
enum Scene { kIdle, kRings, kSpecks, kLargeAreas, kSmallGroups };
const char* kSceneNames[] = {"idle", "rings", "specks", "large_areas", "small_groups"};

// Built on the first call and then shared, so that the ring scan and its floor test the same two
// colours.
const std::vector<NamedColorRule>& ringRules() {
    static const std::vector<NamedColorRule> rules = {{"red", channelRule(0)}, {"blue", channelRule(2)}};
    return rules;
}

// A session that has seen one frame of the scene.
struct Prepared {
    ActiveRegionSession session;
    size_t colourCells = 0;
};

// Builds a session on the first request for a scene and grid, and hands out the cached one
// afterwards. A scan and its floor therefore measure the very same cells, and the cost of drawing
// a frame stays out of the timed loops. The references stay valid because the map is static and
// holds pointers.
Prepared& prepared(Scene scene, int32_t gridCells) {
    static std::map<std::pair<int, int32_t>, std::unique_ptr<Prepared>> cache;
    auto& slot = cache[{scene, gridCells}];
    if (slot) {
        return *slot;
    }
    slot = std::make_unique<Prepared>();
    TestFrame f(kWidth, kHeight, 30, 30, 30);
    // The fixed seed draws the same specks on both grids, so their times can be compared.
    std::mt19937 rng(7);
    // One grid unit in pixels, so that rings have the same size in cells on every grid.
    const double unit = static_cast<double>(kWidth) / std::min(gridCells, kWidth);
    // Each scene stresses another part of the scans: nearly nothing to find, true rings, thousands
    // of scattered colour cells, a few huge white areas, or many red and white pairs.
    switch (scene) {
        case kIdle:
            f.white({200, 200, 600, 500});
            break;
        case kRings:
            for (int k = 0; k < 3; ++k) {
                // Centres and radii count in grid units. On 378 cells a unit is about 5.08 pixels,
                // so ring 0 is centred near (305, 254) with a radius of about 61 pixels; on 1280
                // cells the unit is 1.5 pixels.
                const double cx = (60 + 90 * k) * unit, cy = (50 + 20 * k) * unit, r = (12 + 4 * k) * unit;
                for (int32_t y = 0; y < kHeight; ++y) {
                    for (int32_t x = 0; x < kWidth; ++x) {
                        // Paints a band reaching one unit to both sides of the radius, which keeps
                        // the line about two cells thick whatever the grid.
                        if (std::fabs(std::hypot(x - cx, y - cy) - r) <= unit) {
                            f.fill({x, y, x + 1, y + 1}, 240, 20, 20);
                        }
                    }
                }
            }
            break;
        case kSpecks: {
            // The distributions include their upper end, so the last start is 1917 and a speck of
            // 3 pixels still ends at the frame edge, 1920.
            std::uniform_int_distribution<int32_t> x(0, kWidth - 3), y(0, kHeight - 3), c(0, 1);
            for (int i = 0; i < 20000; ++i) {
                const int32_t px = x(rng), py = y(rng);
                if (c(rng)) {
                    f.fill({px, py, px + 3, py + 3}, 240, 20, 20);
                } else {
                    f.fill({px, py, px + 3, py + 3}, 20, 20, 240);
                }
            }
            break;
        }
        case kLargeAreas:
            // The three areas are 100 pixels apart, so on both grids they stay separate groups.
            f.white({0, 0, 900, 1080});
            f.white({1000, 100, 1900, 600});
            f.white({1000, 700, 1900, 1000});
            break;
        case kSmallGroups:
            // Hundreds of small red groups, each beside a white one.
            for (int32_t y = 10; y + 40 < kHeight; y += 60) {
                // y runs from 10 to 1030 and x from 10 to 1810, which gives 18 x 21 = 378 pairs.
                // Red and white are 6 pixels apart inside a pair, while 40 pixels separate a white
                // block from the next red one.
                for (int32_t x = 10; x + 60 < kWidth; x += 90) {
                    f.fill({x, y, x + 20, y + 40}, 240, 20, 20);
                    f.white({x + 26, y, x + 50, y + 40});
                }
            }
            break;
    }
    PreprocessUpdateConfig config;
    config.gridCells = gridCells;
    config.specialEnabled = false;
    // One update fills the session's cell arrays. The frame ends with this function, so what runs
    // later has to work from what the session holds.
    updateSession(slot->session, f.data(), f.width, f.height, f.stride, 1, 1000, config, {});
    return *slot;
}

// ---- ring scan and its floor -------------------------------------------------------------------------------

void BM_RingScan(benchmark::State& state) {
    // The arguments arrive in the order ringArgs passes them: scene, then grid. The session is
    // fetched before the loop because timing starts with the loop.
    Prepared& p = prepared(static_cast<Scene>(state.range(0)), static_cast<int32_t>(state.range(1)));
    std::vector<RingMatchRecord> matches;
    std::vector<RingDiagnosticRecord> diagnostics;
    for (auto _ : state) {
        scanNegativeUiRings(p.session, ringRules(), matches, diagnostics);
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(matches.size());
}

// Tests the rules cell by cell and counts the hits, without grouping cells or fitting rings, which
// makes it the least work a colour scan can do.
void BM_RingFloor(benchmark::State& state) {
    Prepared& p = prepared(static_cast<Scene>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const ActiveRegionSession& s = p.session;
    std::vector<ColorRule> rules;
    // Copies the bare rules out of their named records before timing starts, so the loop doesn't
    // pay for it.
    for (const NamedColorRule& r : ringRules()) rules.push_back(r.rule);
    for (auto _ : state) {
        int32_t hits = 0;
        for (size_t i = 0; i < s.cellX.size(); ++i) {
            // An excluded cell costs no rule test, because the && stops at the first condition.
            hits += s.cellExcluded[i] == 0 && anyRuleMatches(rules, storedCellPixel(s, i)) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}

// ---- area scans and their floor ------------------------------------------------------------------------------

const NormalizedBox kWhole{0, 0, 1, 1};

void BM_SpecialArea(benchmark::State& state) {
    Prepared& p = prepared(static_cast<Scene>(state.range(0)), static_cast<int32_t>(state.range(1)));
    size_t regions = 0;
    for (auto _ : state) {
        // Neither "zone" nor "kind" selects hand mode, so white cells alone form the groups, the
        // same cells the flood floor walks.
        PreprocessFrameResult r = detectSpecialAreaRegions(p.session, 1, 2, kWhole, "zone", "kind");
        regions = r.regions.size();
        benchmark::DoNotOptimize(r.regions.data());
    }
    state.counters["regions"] = static_cast<double>(regions);
}

void BM_WhiteConnections(benchmark::State& state) {
    Prepared& p = prepared(static_cast<Scene>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const std::vector<std::string> names = {"left", "right"};
    // Boxes are left, top, width and height, so these are the left and right halves of the frame,
    // paired with the names by index.
    const std::vector<NormalizedBox> boxes = {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}};
    for (auto _ : state) {
        WhiteConnectionResult r = detectWhiteComponentConnections(p.session, 1, kWhole, names, boxes);
        benchmark::DoNotOptimize(r.entries.data());
    }
}

void BM_FloodFloor(benchmark::State& state) {
    Prepared& p = prepared(static_cast<Scene>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const ActiveRegionSession& s = p.session;
    const int32_t cols = s.gridColumns, rows = s.gridRows;
    // Holds the stamp of the iteration that last visited a cell. Raising the stamp makes all old
    // marks stale at once, so no iteration has to clear the array.
    std::vector<int32_t> mark(s.cellX.size());
    std::vector<int32_t> queue;
    // A cell enters the queue at most once per group, so this capacity is enough and the timed
    // loop never allocates.
    queue.reserve(s.cellX.size());
    int32_t stamp = 0;
    for (auto _ : state) {
        ++stamp;
        int32_t groups = 0;
        for (size_t seed = 0; seed < mark.size(); ++seed) {
            if (mark[seed] == stamp || s.cellWhite[seed] == 0) continue;
            ++groups;
            queue.assign(1, static_cast<int32_t>(seed));
            mark[seed] = stamp;
            // Breadth-first walk by index: the queue grows inside the loop, so its size is read
            // again at each step and no iterator is held across push_back.
            for (size_t k = 0; k < queue.size(); ++k) {
                // Cells are stored row by row: with 100 columns, cell 205 is row 2, column 5.
                const int32_t row = queue[k] / cols, col = queue[k] % cols;
                // The limits cut the 3 x 3 window at the grid edges. Without them column -1 would
                // wrap to the last cell of the row above.
                for (int32_t r = std::max(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r) {
                    for (int32_t c = std::max(col - 1, 0); c <= std::min(col + 1, cols - 1); ++c) {
                        const size_t n = static_cast<size_t>(r * cols + c);
                        // Cells are marked when queued and not when taken out, otherwise several
                        // neighbours would queue the same cell. The centre is already marked and
                        // drops out here too.
                        if (mark[n] != stamp && s.cellWhite[n] != 0) {
                            mark[n] = stamp;
                            queue.push_back(static_cast<int32_t>(n));
                        }
                    }
                }
            }
        }
        benchmark::DoNotOptimize(groups);
    }
}

// ---- hand-colour scan ----------------------------------------------------------------------------------------

void BM_HandColor(benchmark::State& state) {
    Prepared& p = prepared(static_cast<Scene>(state.range(0)), static_cast<int32_t>(state.range(1)));
    HandColorScanParams params;
    // Without the full-frame flag the box covers 288 x 162 pixels from (768, 432), which shows how
    // the cost follows the box.
    params.box = state.range(2) != 0 ? kWhole : NormalizedBox{0.4, 0.4, 0.15, 0.15};
    params.rules = {channelRule(0)};
    params.ruleNames = {"skin"};
    size_t groups = 0;
    for (auto _ : state) {
        HandColorScanResult r = detectHandColorCandidates(p.session, 1, 2, params);
        groups = r.components.size();
        benchmark::DoNotOptimize(r.components.data());
    }
    state.counters["groups"] = static_cast<double>(groups);
}

// Registers six runs, three scenes on two grids. The names given here become part of the run name,
// and RatioReporter::ratio rebuilds that text, so both must change together.
void ringArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scene", "gridCells"});
    for (int cells : {378, 1280}) {
        for (int scene : {kIdle, kRings, kSpecks}) b->Args({scene, cells});
    }
    b->Unit(benchmark::kMicrosecond);
}

void areaArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scene", "gridCells"});
    for (int cells : {378, 1280}) {
        for (int scene : {kLargeAreas, kSpecks}) b->Args({scene, cells});
    }
    b->Unit(benchmark::kMicrosecond);
}

// The third argument switches between the small box and the whole frame. The hand scan has no
// floor, so its runs appear in no ratio.
void handArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scene", "gridCells", "fullFrame"});
    for (int cells : {378, 1280}) {
        for (int full : {0, 1}) b->Args({kSmallGroups, cells, full});
    }
    b->Unit(benchmark::kMicrosecond);
}

// A scan and its floor go through the same argument function, so each scan run has a floor run
// with the same name ending.
BENCHMARK(BM_RingScan)->Apply(ringArgs);
BENCHMARK(BM_RingFloor)->Apply(ringArgs);
BENCHMARK(BM_SpecialArea)->Apply(areaArgs);
BENCHMARK(BM_WhiteConnections)->Apply(areaArgs);
BENCHMARK(BM_FloodFloor)->Apply(areaArgs);
BENCHMARK(BM_HandColor)->Apply(handArgs);

// Keeps each run's time per iteration under its name, for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that a saved run reads as plain text.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Times are stored in the unit of the run. Scans and floors both use microseconds, so
            // their quotient needs no conversion. Of several runs with one name the last stays.
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The loops repeat the scenes and grids of ringArgs and areaArgs; a combination added there is
    // printed only once it is added here too.
    void printRatios() const {
        std::printf("\nratios (scan time / floor time):\n");
        for (int cells : {378, 1280}) {
            for (int scene : {kIdle, kRings, kSpecks}) {
                ratio("ring scan", "BM_RingScan", "BM_RingFloor", scene, cells, "2.0");
            }
            for (int scene : {kLargeAreas, kSpecks}) {
                ratio("special area", "BM_SpecialArea", "BM_FloodFloor", scene, cells, "1.5");
                ratio("white connections", "BM_WhiteConnections", "BM_FloodFloor", scene, cells, "1.5");
            }
        }
    }

private:
    // The aim is text for the reader: it is printed beside the ratio and not compared with it.
    void ratio(const char* what, const char* scan, const char* floor, int scene, int cells, const char* aim) const {
        const std::string args = "/scene:" + std::to_string(scene) + "/gridCells:" + std::to_string(cells);
        auto a = times_.find(scan + args);
        auto b = times_.find(floor + args);
        // A filter on the command line can leave out one half of a pair; then no ratio is printed.
        // The last test prevents a division by zero.
        if (a == times_.end() || b == times_.end() || b->second <= 0) {
            return;
        }
        std::printf("  %-18s %-12s gridCells %4d: %5.2f  (aim <= %s)\n", what, kSceneNames[scene], cells,
                    a->second / b->second, aim);
    }

    std::map<std::string, double> times_;
};

}  // namespace
}  // namespace tableseer

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tableseer::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the run, which fills the reporter's times through ReportRuns.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
