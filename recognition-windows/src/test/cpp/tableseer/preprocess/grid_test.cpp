/*
 * Checks the building blocks that turn a frame into a grid of classified sample cells, and the
 * counts and rectangle arithmetic built on them. The grid tests share one call order:
 * layoutSampleGrid sizes the arrays of an ActiveRegionSession, the test writes the cell flags,
 * buildRowPrefixSums sums them into row tables, and the count functions answer from those tables.
 * A flag changed after the tables are built has no effect on a count until they are rebuilt.
 * Expected values come from small hand-worked tables or from a slow, direct recomputation of the
 * same result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <random>
#include <vector>

#include "../failure_points.h"
#include "cells.h"
#include "stages.h"

namespace tableseer {
namespace {

// Every channel free, no spread or dominance test, no difference bound.
ColorRule openRule() { return ColorRule{0, 255, 0, 255, 0, 255, -1, -1, -1}; }

TEST(ColorRules, MatchTable) {
    struct Case {
        const char* what;
        ColorRule rule;
        CellPixel pixel;
        bool expected;
    };
    // The pixel {10, 200, 30} has d01 = 10 - 200 = -190. It passes with both bounds at -1000,
    // because that value switches the test off, and fails below with a maximum of -999, because
    // -190 lies above it.
    ColorRule unsetDiff = openRule();
    unsetDiff.d01Min = -1000;
    unsetDiff.d01Max = -1000;
    ColorRule diffInForce = openRule();
    diffInForce.d01Max = -999;  // any value but -1000 is a bound
    // Channels are numbered 0 to 2, so 3 names none of them and the demand for a lead of 200 is
    // dropped. In {1, 2, 3} no channel leads by more than 1, so the case would fail if the demand
    // were applied.
    ColorRule dominant3 = openRule();
    dominant3.dominantChannel = 3;
    dominant3.minDominance = 200;
    // The lead is that of channel 1 over the larger of the other two: 50 - 50 = 0 meets the
    // minimum of 0, while 50 - 51 = -1 does not. A tie is therefore enough.
    ColorRule dominant1 = openRule();
    dominant1.dominantChannel = 1;
    dominant1.minDominance = 0;
    ColorRule inverted = openRule();
    inverted.c0Min = 200;
    inverted.c0Max = 100;
    // Spread is the largest channel minus the smallest, and the limit is inclusive: {100, 110,
    // 105} has 10 and passes, {100, 111, 105} has 11 and fails.
    ColorRule spread10 = openRule();
    spread10.maxSpread = 10;
    const std::vector<Case> cases = {
        {"unset difference bounds", unsetDiff, {10, 200, 30}, true},
        {"-999 is in force: no d01 reaches down to it", diffInForce, {10, 200, 30}, false},
        {"dominant channel 3 disables dominance", dominant3, {1, 2, 3}, true},
        {"dominance tie passes at 0", dominant1, {50, 50, 10}, true},
        {"dominance fails below", dominant1, {51, 50, 10}, false},
        {"minimum above maximum never matches", inverted, {150, 0, 0}, false},
        {"spread at the limit", spread10, {100, 110, 105}, true},
        {"spread one above", spread10, {100, 111, 105}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesColorRule(c.pixel, c.rule), c.expected) << c.what;
    }
}

TEST(ColorRules, FixedPredicates) {
    struct Case {
        CellPixel p;
        bool white, grey, dark, red;
    };
    // The four answers are independent, so one pixel may hold several of them or none. Many rows
    // stand in pairs on the two sides of a limit: 145 - max(100, 90) = 45 is red, 144 gives 44 and
    // is not.
    const std::vector<Case> cases = {
        {{181, 181, 181}, true, true, false, false},    // white is also within the grey upper bounds
        {{180, 185, 185}, false, true, false, false},   // 180 is not above 180
        {{255, 255, 224}, false, false, false, false},  // spread 31
        {{221, 220, 218}, true, true, false, false},
        {{222, 220, 218}, true, false, false, false},  // b0 above the grey bound
        {{120, 120, 120}, false, true, false, false},
        {{75, 75, 30}, false, false, true, false},
        {{75, 75, 29}, false, false, false, false},  // spread 46
        {{145, 100, 90}, false, false, false, true},
        {{144, 100, 90}, false, false, false, false},  // dominance 44
    };
    const PreprocessUpdateConfig config;
    for (const Case& c : cases) {
        EXPECT_EQ(isWhitePixel(c.p, config), c.white) << int(c.p.b0) << "," << int(c.p.b1) << "," << int(c.p.b2);
        EXPECT_EQ(isLightGreyTone(c.p), c.grey) << int(c.p.b0) << "," << int(c.p.b1) << "," << int(c.p.b2);
        EXPECT_EQ(isDarkSpecialPixel(c.p), c.dark) << int(c.p.b0) << "," << int(c.p.b1) << "," << int(c.p.b2);
        EXPECT_EQ(isRedSpecialPixel(c.p), c.red) << int(c.p.b0) << "," << int(c.p.b1) << "," << int(c.p.b2);
    }
    PreprocessUpdateConfig withRule;
    // A configured rule widens the fixed white test. {0, 0, 250} fails the fixed test on its first
    // two channels and is white only through this rule, which restricts nothing but the third
    // channel.
    withRule.whiteRules = {ColorRule{0, 255, 0, 255, 200, 255, -1, -1, -1}};
    EXPECT_TRUE(isWhitePixel({0, 0, 250}, withRule));
}

// The byte-wide predicates against their definitions in plain int arithmetic, on every pixel.
TEST(ColorRules, FixedPredicatesMatchDefinitionsOnEveryPixel) {
    for (int b0 = 0; b0 < 256; ++b0) {
        for (int b1 = 0; b1 < 256; ++b1) {
            for (int b2 = 0; b2 < 256; ++b2) {
                // The channels are held as int, so the differences below can go negative. In byte
                // arithmetic 10 - 200 would wrap to 66 and pass or fail the bounds wrongly.
                const int hi = std::max({b0, b1, b2});
                const int spread = hi - std::min({b0, b1, b2});
                const int d01 = b0 - b1, d02 = b0 - b2, d12 = b1 - b2;
                const bool white = b0 > 180 && b1 > 180 && b2 > 180 && spread <= 30;
                const bool grey = b0 >= 108 && b0 <= 221 && b1 >= 108 && b1 <= 220 && b2 >= 108 && b2 <= 218 &&
                                  spread <= 24 && d01 >= -13 && d01 <= 13 && d02 >= -8 && d02 <= 20 && d12 >= -8 &&
                                  d12 <= 15;
                const bool dark = b0 <= 75 && b1 <= 75 && b2 <= 75 && spread <= 45;
                // Red is measured against the larger of the other two channels: with b0 = 140,
                // neither b1 nor b2 may be above 95, although their own limits are 100 and 110.
                const bool red = b0 >= 140 && b1 <= 100 && b2 <= 110 && b0 - std::max(b1, b2) >= 45;
                const CellPixel p{uint8_t(b0), uint8_t(b1), uint8_t(b2)};
                // One plain comparison per pixel keeps the test framework out of a loop of 256 *
                // 256 * 256, about 16.8 million, rounds. FAIL leaves the test at the first
                // mismatch, so a broken predicate prints one pixel and not millions.
                if (isPlainWhite(p) != white || isLightGreyTone(p) != grey || isDarkSpecialPixel(p) != dark ||
                    isRedSpecialPixel(p) != red) {
                    FAIL() << b0 << "," << b1 << "," << b2;
                }
            }
        }
    }
}

TEST(ColorRules, SpecialFastPathAgreesWithGeneralRules) {
    struct Case {
        const char* what;
        std::vector<ColorRule> rules;
        bool enabled;
        bool fast;
    };
    ColorRule darkWithDiff = kDarkSpecialPattern;
    darkWithDiff.d01Min = 5;  // difference bounds are not part of the pattern
    // The fast path needs the special rules enabled and a list of exactly two, one dark and one
    // red, in either order. Two dark rules have the right count but lack red, and a third rule
    // could match pixels that the fixed pair does not know.
    const std::vector<Case> cases = {
        {"dark, red", {kDarkSpecialPattern, kRedSpecialPattern}, true, true},
        {"red, dark", {kRedSpecialPattern, kDarkSpecialPattern}, true, true},
        {"dark, dark", {kDarkSpecialPattern, kDarkSpecialPattern}, true, false},
        {"a third rule", {kDarkSpecialPattern, kRedSpecialPattern, openRule()}, true, false},
        {"only dark", {kDarkSpecialPattern}, true, false},
        {"disabled", {kDarkSpecialPattern, kRedSpecialPattern}, false, false},
        {"difference bounds ignored", {darkWithDiff, kRedSpecialPattern}, true, true},
    };
    for (const Case& c : cases) {
        PreprocessUpdateConfig config;
        config.specialEnabled = c.enabled;
        config.specialRules = c.rules;
        EXPECT_EQ(specialFastPathApplies(config), c.fast) << c.what;
    }
    // With unset difference bounds the fixed pair answers exactly as the rules do.
    PreprocessUpdateConfig config;
    config.specialRules = {kRedSpecialPattern, kDarkSpecialPattern};
    // Steps of 3, 5 and 7 cut the sweep to 86 * 52 * 37, about 165,000, pixels, while still
    // placing samples on both sides of the limits.
    for (int b0 = 0; b0 < 256; b0 += 3) {
        for (int b1 = 0; b1 < 256; b1 += 5) {
            for (int b2 = 0; b2 < 256; b2 += 7) {
                const CellPixel p{uint8_t(b0), uint8_t(b1), uint8_t(b2)};
                ASSERT_EQ(isDarkSpecialPixel(p) || isRedSpecialPixel(p), matchesAnyColorRule(p, config));
            }
        }
    }
    // Black matches the dark rule, and the rules stay in the list, so only the switch can make
    // this answer false.
    config.specialEnabled = false;
    EXPECT_FALSE(matchesAnyColorRule({0, 0, 0}, config));
}

TEST(NormalizedBoxes, ToRectTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        NormalizedBox box;
        int32_t width, height;
        PixelRect expected;
    };
    // A start is rounded down and an end up, after limiting both to 0..1: 0.5 of 101 is 50.5,
    // which gives 50 and 51, while 0.5 of 100 is exactly 50 on both sides. A NaN counts as 0, and
    // since the end is start plus width, a NaN start spoils the end as well. A NaN or negative
    // width may leave the end before the start; this function returns such a rectangle as it is.
    const std::vector<Case> cases = {
        {"half in 101", {0.5, 0, 0, 1}, 101, 10, {50, 0, 51, 10}},
        {"half in 100", {0.5, 0, 0, 1}, 100, 10, {50, 0, 50, 10}},
        {"above 1", {1.2, 0, 0.5, 1}, 100, 10, {100, 0, 100, 10}},
        {"nan start", {nan, 0, 0.5, 1}, 100, 10, {0, 0, 0, 10}},
        {"nan width", {0.2, 0, nan, 1}, 100, 10, {20, 0, 0, 10}},
        {"negative width", {0.5, 0, -0.25, 1}, 100, 10, {50, 0, 25, 10}},
        {"whole frame", {0, 0, 1, 1}, 7, 3, {0, 0, 7, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalizedBoxToRect(c.box, c.width, c.height), c.expected) << c.what;
    }
    // The list version drops the rectangles without area: the first box gives 50 to 50, the third
    // 50 to 25. The two kept boxes end at 0.75 * 10 = 7.5, rounded up to 8.
    const std::vector<PixelRect> kept = normalizedBoxesToRects(
        {{0.5, 0, 0, 1}, {0.25, 0.5, 0.25, 0.25}, {0.5, 0, -0.25, 1}, {0.25, 0.5, 0.25, 0.25}}, 100, 10);
    ASSERT_EQ(kept.size(), 2u);  // duplicates stay
    EXPECT_EQ(kept[0], (PixelRect{25, 5, 50, 8}));
    EXPECT_EQ(kept[1], kept[0]);
}

TEST(SampleGrid, SizeTable) {
    struct Case {
        int32_t width, height, gridCells, columns, rows;
    };
    // The cell count applies to the longer side and is capped at its pixels, so 100 x 50 gets 100
    // columns and not 378. The shorter side follows in proportion, rounded to nearest with halves
    // going up: 1080 * 378 / 1920 = 212.6 gives 213, and 100 * 5 / 200 = 2.5 gives 3. A count of
    // zero or less still gives one cell.
    const std::vector<Case> cases = {
        {1920, 1080, 378, 378, 213}, {1080, 1920, 378, 213, 378}, {640, 480, 378, 378, 284},
        {800, 800, 378, 378, 378},   {100, 50, 378, 100, 50},     {3, 1000, 378, 1, 378},
        {200, 100, 5, 5, 3},         {200, 100, 0, 1, 1},         {200, 100, -4, 1, 1},
    };
    for (const Case& c : cases) {
        ActiveRegionSession s;
        layoutSampleGrid(s, c.width, c.height, c.width * 4, c.gridCells);
        EXPECT_EQ(s.gridColumns, c.columns) << c.width << "x" << c.height << " " << c.gridCells;
        EXPECT_EQ(s.gridRows, c.rows) << c.width << "x" << c.height << " " << c.gridCells;
        EXPECT_EQ(s.cellX.size(), size_t(c.columns) * c.rows);
        EXPECT_EQ(s.cellVisitMark.size(), size_t(c.columns) * c.rows);
    }
}

TEST(SampleGrid, StaggeredSamplePositions) {
    ActiveRegionSession s;
    layoutSampleGrid(s, 10, 4, 40, 5);
    ASSERT_EQ(s.gridColumns, 5);
    ASSERT_EQ(s.gridRows, 2);
    // Cells are 2 pixels wide here. Even rows sample the cell centres 1, 3, 5, 7, 9; odd rows are
    // shifted by half a cell to 2, 4, 6, 8, 10, and the last one is pulled back to 9 to stay
    // inside the frame.
    EXPECT_EQ(s.cellX, (std::vector<int32_t>{1, 3, 5, 7, 9, 2, 4, 6, 8, 9}));
    EXPECT_EQ(s.cellY, (std::vector<int32_t>{1, 1, 1, 1, 1, 3, 3, 3, 3, 3}));
    // An offset is y * stride + x * 4: the first cell gives 1 * 40 + 1 * 4 = 44, the last 3 * 40 +
    // 9 * 4 = 156.
    EXPECT_EQ(s.cellByteOffset, (std::vector<int64_t>{44, 52, 60, 68, 76, 128, 136, 144, 152, 156}));

    // With one cell per pixel the half-cell shift still moves row 1 on by a whole pixel, because a
    // centre at 0.5 rounds down to 0 and a shifted one at 1.0 stays 1. The last column again stops
    // at the edge, so 6 appears twice.
    layoutSampleGrid(s, 7, 3, 28, 378);
    ASSERT_EQ(s.gridColumns, 7);
    ASSERT_EQ(s.gridRows, 3);
    EXPECT_EQ(s.cellX, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 6, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.cellY, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}));
}

TEST(SampleGrid, RelayoutOnlyWhenGeometryChanges) {
    ActiveRegionSession s;
    layoutSampleGrid(s, 378, 200, 378 * 4, 378);
    // These values act as markers: they survive only if the next lay-out leaves the session alone.
    s.cellWhite[5] = 1;
    s.tracks.resize(2);
    s.nextTrackNumber = 7;
    s.lastTimeMs = 99;
    layoutSampleGrid(s, 378, 200, 378 * 4, 400);  // N stays 378
    EXPECT_EQ(s.cellWhite[5], 1);
    EXPECT_EQ(s.tracks.size(), 2u);
    EXPECT_EQ(s.nextTrackNumber, 7);

    // The stored byte offsets contain the stride, so they would point at wrong pixels if the grid
    // were kept just because its columns and rows are unchanged.
    layoutSampleGrid(s, 378, 200, 378 * 4 + 4, 400);  // a stride change alone restarts everything
    EXPECT_EQ(s.cellWhite[5], 0);
    EXPECT_TRUE(s.tracks.empty());
    EXPECT_EQ(s.nextTrackNumber, 1);
    EXPECT_EQ(s.lastTimeMs, 0);
    EXPECT_EQ(s.frameStride, 378 * 4 + 4);
}

TEST(SampleGrid, FailedLayoutLeavesNoGeometry) {
    ActiveRegionSession s;
    layoutSampleGrid(s, 40, 20, 160, 378);
    // Builds tables for 40 x 20, so that stale ones exist when the larger lay-out fails.
    buildRowPrefixSums(s);
    armFailurePoint("layout.cells", 1);
    EXPECT_THROW(layoutSampleGrid(s, 80, 60, 320, 378), std::bad_alloc);
    armFailurePoint("", 0);
    // The geometry has to read as zero after the throw. Had 40 x 20 been kept, the later call with
    // that size would count as unchanged and leave the arrays in whatever state the failed attempt
    // left them.
    EXPECT_EQ(s.gridColumns, 0);
    EXPECT_EQ(s.gridRows, 0);
    EXPECT_EQ(s.frameWidth, 0);
    // The old prefix tables no longer fit any grid: counts give 0 instead of reading them.
    EXPECT_EQ(countNonExcludedCells(s, {0, 0, 80, 60}), 0);
    // The next lay-out of the old size starts afresh and gives every array the full count.
    layoutSampleGrid(s, 40, 20, 160, 378);
    EXPECT_EQ(s.gridColumns * s.gridRows, 800);
    EXPECT_EQ(s.cellSpecial.size(), 800u);
    EXPECT_EQ(s.cellVisitMark.size(), 800u);
}

TEST(CellCounts, MatchBruteForceOnRandomGrids) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 30; ++round) {
        const int32_t width = 5 + int32_t(rng() % 120);
        const int32_t height = 5 + int32_t(rng() % 90);
        ActiveRegionSession s;
        layoutSampleGrid(s, width, height, width * 4, 3 + int32_t(rng() % 60));
        const size_t cells = s.cellX.size();
        for (size_t i = 0; i < cells; ++i) {
            s.cellExcluded[i] = rng() % 5 == 0;
            s.cellWhite[i] = rng() % 2;
            s.cellSpecial[i] = rng() % 3 == 0;
        }
        buildRowPrefixSums(s);
        for (int q = 0; q < 40; ++q) {
            PixelRect r;
            // Edges run from -2 to two past the last pixel and are drawn separately, so the
            // queries include rectangles that stick out of the frame, are empty, or have left
            // beyond right. The direct loop finds no cell in the inverted ones, and the counts
            // must agree.
            r.left = int32_t(rng() % (width + 4)) - 2;
            r.right = int32_t(rng() % (width + 4)) - 2;
            r.top = int32_t(rng() % (height + 4)) - 2;
            r.bottom = int32_t(rng() % (height + 4)) - 2;
            int32_t nonExcluded = 0, white = 0, special = 0;
            for (size_t i = 0; i < cells; ++i) {
                // Left and top are inclusive, right and bottom exclusive, and an excluded cell
                // counts for nothing, even when it is flagged white or special.
                if (s.cellX[i] < r.left || s.cellX[i] >= r.right || s.cellY[i] < r.top || s.cellY[i] >= r.bottom ||
                    s.cellExcluded[i]) {
                    continue;
                }
                ++nonExcluded;
                white += s.cellWhite[i];
                special += s.cellSpecial[i];
            }
            ASSERT_EQ(countNonExcludedCells(s, r), nonExcluded);
            ASSERT_EQ(countWhiteCells(s, r), white);
            ASSERT_EQ(countSpecialCells(s, r), special);
        }
    }
}

// Rows with no counted cell, with every cell counted and with mixed flags, rebuilt over the tables of earlier
// flags, of another grid, or with entries overwritten: every entry is the running count of its row.
TEST(CellCounts, RebuiltTablesMatchRunningCounts) {
    std::mt19937 rng(2024);
    // One session serves all rounds, so each rebuild meets tables that were sized and filled for
    // an earlier grid.
    ActiveRegionSession s;
    for (int round = 0; round < 40; ++round) {
        const int32_t width = 20 + int32_t(rng() % 150);
        const int32_t height = 10 + int32_t(rng() % 80);
        layoutSampleGrid(s, width, height, width * 4, 5 + int32_t(rng() % 100));
        const size_t columns = size_t(s.gridColumns);
        const size_t rows = size_t(s.gridRows);
        for (int update = 0; update < 4; ++update) {
            for (size_t r = 0; r < rows; ++r) {
                // 0 nothing set, 1 all excluded, 2 all white and special, 3 mixed, 4 one short run of each flag
                const uint32_t kind = rng() % 5;
                const size_t runStart = rng() % columns;
                // A run may be empty or reach past the last column; the loop over the columns cuts
                // it off there.
                const size_t runEnd = runStart + rng() % 40;
                for (size_t c = 0; c < columns; ++c) {
                    const size_t i = r * columns + c;
                    const bool inRun = kind == 4 && c >= runStart && c < runEnd;
                    s.cellExcluded[i] = kind == 1 || (kind == 3 && rng() % 4 == 0) || (inRun && rng() % 8 == 0);
                    s.cellWhite[i] = kind == 2 || (kind == 3 && rng() % 2 == 0) || (inRun && rng() % 4 != 0);
                    s.cellSpecial[i] = kind == 2 || (kind == 3 && rng() % 3 == 0) || (inRun && rng() % 3 == 0);
                }
            }
            // By now the tables have been built twice for this grid. The damaged entries must
            // vanish in the next build, which therefore cannot rely on what an entry held before.
            if (update == 2 && !s.whitePrefix.empty()) {
                s.nonExcludedPrefix[rng() % s.nonExcludedPrefix.size()] = 7;
                s.whitePrefix[rng() % s.whitePrefix.size()] = -3;
                s.specialPrefix[rng() % s.specialPrefix.size()] = 1;
            }
            buildRowPrefixSums(s);
            std::vector<int32_t> nonExcluded, white, special;
            for (size_t r = 0; r < rows; ++r) {
                int32_t n = 0, w = 0, sp = 0;
                // Each row starts with its own 0 and so takes columns + 1 entries. Excluded flags
                // 0, 1, 0 give the row 0, 1, 1, 2, and the cells from column a up to but not
                // including b are entry b minus entry a.
                nonExcluded.push_back(0);
                white.push_back(0);
                special.push_back(0);
                for (size_t c = 0; c < columns; ++c) {
                    const size_t i = r * columns + c;
                    const bool included = s.cellExcluded[i] == 0;
                    n += included;
                    w += included && s.cellWhite[i] != 0;
                    sp += included && s.cellSpecial[i] != 0;
                    nonExcluded.push_back(n);
                    white.push_back(w);
                    special.push_back(sp);
                }
            }
            // Comparing whole vectors checks the length too, so no entries of a larger earlier
            // grid may be left at the end.
            ASSERT_EQ(s.nonExcludedPrefix, nonExcluded) << round << "/" << update;
            ASSERT_EQ(s.whitePrefix, white) << round << "/" << update;
            ASSERT_EQ(s.specialPrefix, special) << round << "/" << update;
        }
    }
}

TEST(CellCounts, EdgesAndStaleTables) {
    ActiveRegionSession s;
    EXPECT_EQ(countNonExcludedCells(s, {0, 0, 10, 10}), 0);  // no grid
    layoutSampleGrid(s, 10, 4, 40, 5);
    buildRowPrefixSums(s);
    // The grid has 5 columns and 2 rows, sampled at y 1 and 3. Bottom is exclusive, so the
    // rectangle from 2 to 3 below misses the second row.
    EXPECT_EQ(countNonExcludedCells(s, {0, 0, 10, 4}), 10);
    EXPECT_EQ(countNonExcludedCells(s, {3, 0, 3, 4}), 0);   // left = right
    EXPECT_EQ(countNonExcludedCells(s, {0, 2, 10, 3}), 0);  // between sample rows y 1 and 3
    s.whitePrefix.resize(5);                                // as a failed update may leave it
    EXPECT_EQ(countWhiteCells(s, {0, 0, 10, 4}), 0);
}

TEST(VisitStamp, WrapsThroughNegativesAndRestartsAtOne) {
    ActiveRegionSession s;
    layoutSampleGrid(s, 4, 4, 16, 4);
    // Signed overflow is undefined in C++, so the step from the largest to the smallest value must
    // not be a plain increment.
    s.visitStamp = std::numeric_limits<int32_t>::max();
    bumpVisitStamp(s);
    EXPECT_EQ(s.visitStamp, std::numeric_limits<int32_t>::min());
    s.visitStamp = -2;
    bumpVisitStamp(s);
    EXPECT_EQ(s.visitStamp, -1);
    // These marks equal the last stamp before the restart. The step after -1 would be 0, the value
    // of a cleared mark, so the stamp skips to 1, and all marks are cleared so that none from the
    // old cycle can equal a later stamp.
    s.cellVisitMark.assign(s.cellVisitMark.size(), -1);
    bumpVisitStamp(s);
    EXPECT_EQ(s.visitStamp, 1);
    for (int32_t mark : s.cellVisitMark) EXPECT_EQ(mark, 0);
}

TEST(CellExtent, HalfCellBeyondSamplesInsideFrame) {
    ActiveRegionSession s;
    layoutSampleGrid(s, 1920, 1080, 1920 * 4, 378);
    CellExtents one;
    one.add(100, 50);
    // A cell is 1920 / 378 = 5.08 pixels wide, half of it 2.54. The left edge is 100 - 2.54
    // rounded down to 97, the right edge 100 + 1 + 2.54 rounded up to 104; the extra 1 is there
    // because right is exclusive. At the frame corners the same margin is cut off.
    EXPECT_EQ(cellExtentBox(s, one), (PixelRect{97, 47, 104, 54}));
    CellExtents corners;
    corners.add(0, 0);
    corners.add(1919, 1079);
    EXPECT_EQ(cellExtentBox(s, corners), (PixelRect{0, 0, 1920, 1080}));
}

TEST(RectMeasures, AreaIoUContainment) {
    const PixelRect a{0, 0, 10, 10};
    EXPECT_EQ(rectArea(a), 100);
    EXPECT_EQ(rectArea({5, 0, 5, 10}), 0);
    EXPECT_EQ(rectArea({5, 0, 4, 10}), 0);
    // The boxes share 5 x 10 = 50 pixels, and the union is 100 + 100 - 50 = 150.
    EXPECT_DOUBLE_EQ(rectIoU(a, {5, 0, 15, 10}), 50.0 / 150.0);
    EXPECT_DOUBLE_EQ(rectIoU(a, {20, 20, 30, 30}), 0.0);
    // Two empty boxes have a union of 0; the result is 0 and not the NaN of 0 / 0.
    EXPECT_DOUBLE_EQ(rectIoU({0, 0, 0, 0}, {0, 0, 0, 0}), 0.0);
    // Containment divides the shared area by the smaller of the two areas, so swapping the
    // arguments changes nothing.
    EXPECT_DOUBLE_EQ(rectContainment(a, {2, 2, 4, 4}), 1.0);
    EXPECT_DOUBLE_EQ(rectContainment({2, 2, 4, 4}, a), 1.0);
    // Near the int limits the union is still measured without overflow.
    const PixelRect huge{0, 0, 46000, 46000};
    EXPECT_GT(rectIoU(huge, {1, 1, 46000, 46000}), 0.99);
}

}  // namespace
}  // namespace tableseer
