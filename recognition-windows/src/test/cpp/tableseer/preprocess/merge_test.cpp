/*
 * Checks how nearby region boxes are joined. A pair is a candidate by IoU, by containment or by
 * standing side by side within a gap limit, and it is joined only if the union is dense enough in
 * white cells. The fixture supplies a laid-out grid, and tests that change its cell flags call
 * finish() again before anything is counted. Hand-worked boxes pin down each limit, and a simple
 * reference loop is compared with mergeRegions on random lists.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cells.h"
#include "regions.h"
#include "stages.h"
#include "test_frame.h"

namespace tableseer {
namespace {

// Only the box is set. The merge decides from boxes and grid cells, and fills in score and counts
// when a record absorbs another.
RegionRecord candidate(PixelRect box) {
    RegionRecord r;
    r.box = box;
    return r;
}

std::vector<PixelRect> boxesOf(const std::vector<RegionRecord>& list) {
    std::vector<PixelRect> boxes;
    for (const RegionRecord& r : list) boxes.push_back(r.box);
    return boxes;
}

// 1920 × 1080 with 378 columns: the default gap limit is 41 pixels. Every cell is white unless a test says.
struct MergeFixture : ::testing::Test {
    GridSession g{1920, 1080, 378};
    PreprocessUpdateConfig config;

    MergeFixture() {
        std::fill(g.s.cellWhite.begin(), g.s.cellWhite.end(), 1);
        g.finish();
    }
    std::vector<PixelRect> merged(std::vector<PixelRect> boxes) {
        std::vector<RegionRecord> list;
        for (const PixelRect& b : boxes) list.push_back(candidate(b));
        mergeRegions(g.s, list, config);
        return boxesOf(list);
    }
};

TEST_F(MergeFixture, GapLimit) {
    // Eight cells of 1920 / 378 = 5.08 pixels come to 40.6, which gives 41. Zero cells give the
    // lower limit of 10.
    EXPECT_EQ(mergeGapLimit(g.s, config), 41);
    config.mergeGapCells = 0;
    EXPECT_EQ(mergeGapLimit(g.s, config), 10);
    config.mergeGapCells = INT32_MAX;  // saturates instead of overflowing
    EXPECT_EQ(mergeGapLimit(g.s, config), INT32_MAX);
    // Without a lay-out there is no column count to divide by, and the lower limit stands in.
    ActiveRegionSession noGrid;
    config.mergeGapCells = 8;
    EXPECT_EQ(mergeGapLimit(noGrid, config), 10);
}

TEST_F(MergeFixture, GeometricBoundaries) {
    struct Case {
        const char* what;
        std::vector<PixelRect> in;
        size_t left;
    };
    // The first gap is 241 - 200 = 41, just within the limit. In the overlap cases 100 - 65 = 35
    // of 100 rows are shared, or 34 with a top of 66. The stacked boxes share columns but no row,
    // so they do not count as side by side.
    const std::vector<Case> cases = {
        {"gap equal to the limit", {{100, 100, 200, 200}, {241, 100, 341, 200}}, 1},
        {"gap one pixel more", {{100, 100, 200, 200}, {242, 100, 342, 200}}, 2},
        {"stacked one pixel apart", {{100, 100, 200, 200}, {100, 201, 200, 301}}, 2},
        {"vertical overlap exactly 0.35", {{0, 0, 100, 100}, {141, 65, 241, 165}}, 1},
        {"vertical overlap 0.34", {{0, 0, 100, 100}, {141, 66, 241, 166}}, 2},
        {"identical boxes", {{10, 10, 50, 50}, {10, 10, 50, 50}}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(merged(c.in).size(), c.left) << c.what;
    EXPECT_TRUE(merged({}).empty());
    EXPECT_EQ(merged({{1, 2, 3, 4}}), (std::vector<PixelRect>{{1, 2, 3, 4}}));
}

TEST_F(MergeFixture, OverlapAndContainmentThresholds) {
    config.mergeMinOverlap = 2;  // side-by-side never applies here
    // IoU 22 / 40 = 0.55 exactly.
    EXPECT_EQ(merged({{0, 0, 31, 10}, {9, 0, 40, 10}}).size(), 1u);
    // The containment of this pair is 22 / 31 = 0.71, below 0.9, so raising the IoU limit is
    // enough to keep the boxes apart.
    config.mergeMinIoU = 0.56;
    EXPECT_EQ(merged({{0, 0, 31, 10}, {9, 0, 40, 10}}).size(), 2u);
    // Containment 90 / 100 = 0.9 exactly merges whatever the IoU; 0.8 does not.
    EXPECT_EQ(merged({{0, 0, 100, 100}, {-1, 0, 9, 10}}), (std::vector<PixelRect>{{-1, 0, 100, 100}}));
    EXPECT_EQ(merged({{0, 0, 100, 100}, {-2, 0, 8, 10}}).size(), 2u);
    // The earlier record stays and takes the union box.
    EXPECT_EQ(merged({{40, 40, 50, 50}, {0, 0, 100, 100}}), (std::vector<PixelRect>{{0, 0, 100, 100}}));
}

TEST_F(MergeFixture, DensityDecidesAndMergedRecordIsMeasuredAfresh) {
    // With every second cell not white, the density of a union is about one half, so denseScore
    // alone can decide the outcome.
    for (size_t i = 0; i < g.s.cellWhite.size(); i += 2) g.s.cellWhite[i] = 0;
    g.s.cellSpecial[g.cell(20, 20)] = 1;
    g.finish();
    const PixelRect a{100, 100, 200, 200};
    const PixelRect b{220, 100, 320, 200};
    const PixelRect u{100, 100, 320, 200};
    const double density = double(countWhiteCells(g.s, u)) / countNonExcludedCells(g.s, u);
    config.denseScore = density;  // a union exactly at the dense score stays apart
    EXPECT_EQ(merged({a, b}).size(), 2u);
    config.denseScore = density - 0.01;
    std::vector<RegionRecord> list = {candidate(a), candidate(b)};
    mergeRegions(g.s, list, config);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].box, u);
    // The score belongs to the whole union, including the strip from 200 to 220 that neither box
    // covered.
    EXPECT_DOUBLE_EQ(list[0].score, density);
    EXPECT_EQ(list[0].nonExcludedCells, countNonExcludedCells(g.s, u));
    EXPECT_EQ(list[0].specialCells, 1);
}

TEST_F(MergeFixture, ChainMergesRestartTheScan) {
    // c is beyond the gap limit of a and within that of b; the list keeps the order of the survivors.
    const std::vector<PixelRect> out =
        merged({{0, 100, 100, 200}, {900, 900, 950, 950}, {130, 100, 230, 200}, {260, 100, 360, 200}});
    EXPECT_EQ(out, (std::vector<PixelRect>{{0, 100, 360, 200}, {900, 900, 950, 950}}));
}

// The merge as a plain loop that rescans every pair from the start after each merge.
void referenceMerge(const ActiveRegionSession& s, std::vector<RegionRecord>& list, const PreprocessUpdateConfig& c) {
    const int32_t gapLimit = mergeGapLimit(s, c);
    bool merged = true;
    while (merged) {
        merged = false;
        // A merge ends both loops through the flag, because the erase has shifted the indices.
        // Writing i + 1 < size avoids size - 1, which would wrap around on an empty list.
        for (size_t i = 0; i + 1 < list.size() && !merged; ++i) {
            for (size_t j = i + 1; j < list.size() && !merged; ++j) {
                const PixelRect a = list[i].box;
                const PixelRect b = list[j].box;
                if (!(rectIoU(a, b) >= c.mergeMinIoU || rectContainment(a, b) >= 0.9 ||
                      (horizontalGap(a, b) <= gapLimit && verticalOverlapRatio(a, b) >= c.mergeMinOverlap))) {
                    continue;
                }
                const PixelRect u{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                                  std::max(a.bottom, b.bottom)};
                const int32_t n = countNonExcludedCells(s, u);
                // A union without counted cells gives 0 / 1 = 0 and is refused. Dividing by 0
                // would give NaN, which is not <= denseScore and would let the merge through.
                const double density = double(countWhiteCells(s, u)) / std::max(1, n);
                if (density <= c.denseScore) continue;
                list[i].box = u;
                list[i].score = density;
                list[i].nonExcludedCells = n;
                list[i].specialCells = countSpecialCells(s, u);
                list.erase(list.begin() + std::ptrdiff_t(j));
                merged = true;
            }
        }
    }
}

TEST_F(MergeFixture, SameResultAsRescanningEveryPair) {
    std::mt19937 rng(99);
    // About two thirds of the cells are white, close to the limits of 0.55 and 0.65 used below, so
    // density refuses some unions and admits others.
    for (size_t i = 0; i < g.s.cellWhite.size(); ++i) g.s.cellWhite[i] = rng() % 3 != 0;
    g.finish();
    size_t merges = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<RegionRecord> list;
        const int count = 2 + int(rng() % 30);
        for (int k = 0; k < count; ++k) {
            const int32_t x = int32_t(rng() % 1700);
            const int32_t y = int32_t(rng() % 900);
            list.push_back(candidate({x, y, x + 20 + int32_t(rng() % 200), y + 20 + int32_t(rng() % 150)}));
        }
        config.denseScore = 0.55 + 0.1 * double(rng() % 2);
        std::vector<RegionRecord> expected = list;
        referenceMerge(g.s, expected, config);
        mergeRegions(g.s, list, config);
        ASSERT_EQ(boxesOf(list), boxesOf(expected)) << round;
        // Each merge removes exactly one record, so the loss in length is the number of merges.
        // More than 200 over 200 lists means that at least one list merged twice.
        merges += size_t(count) - list.size();
    }
    EXPECT_GT(merges, 200u);  // the lists do chain
}

}  // namespace
}  // namespace tableseer
