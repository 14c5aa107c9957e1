#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "cells.h"
#include "stages.h"
#include "test_frame.h"

namespace tableseer {
namespace {

// A 4 × 4 frame gets one cell per pixel, so cell (r, c) samples pixel (c, r) on even rows.
struct ClassifyFixture : ::testing::Test {
    ActiveRegionSession s;
    PreprocessUpdateConfig config;
    TestFrame frame{4, 4};
    std::vector<NormalizedBox> exclusions;
    PreprocessStats stats;

    void classify(int64_t timeMs) {
        layoutSampleGrid(s, frame.width, frame.height, frame.stride, 4);
        classifyCells(s, frame.data(), frame.width, frame.height, frame.stride, timeMs, config, exclusions, stats);
    }
    // Cells made timer-active by hand, with their accumulated times.
    void activate(const std::vector<std::pair<int32_t, double>>& cells) {
        for (const auto& [cell, ms] : cells) {
            s.cellTimerActive[cell] = 1;
            s.cellAccumulatedMs[cell] = ms;
        }
    }
};

TEST_F(ClassifyFixture, WhiteThenHoldTimerSequence) {
    config.whiteHoldMs = 500;
    struct Step {
        int64_t t;
        bool white;
        bool active;
        double accumulated;
        double hold;
    };
    std::vector<Step> steps;
    for (int64_t t = 10000; t <= 11000; t += 100) steps.push_back({t, true, true, double(t - 10000), 0});
    steps.push_back({11100, false, true, 1100, 400});
    steps.push_back({11200, false, true, 1200, 300});
    steps.push_back({11300, false, true, 1300, 200});
    steps.push_back({11400, false, true, 1400, 100});
    steps.push_back({11500, false, true, 1500, 0});
    steps.push_back({11600, false, false, 0, 0});
    for (const Step& step : steps) {
        if (step.white) {
            frame.white({0, 0, 1, 1});
        } else {
            frame.black({0, 0, 1, 1});
        }
        classify(step.t);
        EXPECT_EQ(s.cellTimerActive[0], step.active ? 1 : 0) << step.t;
        EXPECT_DOUBLE_EQ(s.cellAccumulatedMs[0], step.accumulated) << step.t;
        EXPECT_DOUBLE_EQ(s.cellHoldMs[0], step.hold) << step.t;
        EXPECT_EQ(s.timerActiveCells, step.active ? std::vector<int32_t>{0} : std::vector<int32_t>{}) << step.t;
    }
}

TEST_F(ClassifyFixture, TimeGoingBackOrNotPositiveGivesNoElapsed) {
    frame.white({0, 0, 1, 1});
    struct Step {
        int64_t t;
        double accumulated;
    };
    const std::vector<Step> steps = {{1000, 0}, {1100, 100}, {900, 100}, {1000, 200}, {0, 200}, {100, 200}, {150, 250}};
    for (const Step& step : steps) {
        classify(step.t);
        EXPECT_DOUBLE_EQ(s.cellAccumulatedMs[0], step.accumulated) << step.t;
    }
    EXPECT_EQ(s.lastTimeMs, 150);
}

TEST_F(ClassifyFixture, StaleCellsRestartOnlyAfterLeavingWhite) {
    config.staleAfterMs = 5000;
    config.shortStaleAfterMs = 3000;
    frame.white({0, 0, 1, 1});
    classify(1000);
    classify(6000);
    EXPECT_FALSE(stats.staleCheckNeeded) << "exactly the limit is not past it";
    classify(7000);
    ASSERT_TRUE(stats.staleCheckNeeded);
    markStaleCells(s, config);
    EXPECT_EQ(s.cellStale[0], 1);
    EXPECT_EQ(s.cellTimerActive[0], 0);
    EXPECT_EQ(s.timerActiveCells, std::vector<int32_t>{0});  // stale cells stay listed, flag cleared
    classify(7100);                                          // still white: still stale
    EXPECT_EQ(s.cellStale[0], 1);
    EXPECT_EQ(s.cellTimerActive[0], 0);
    EXPECT_DOUBLE_EQ(s.cellAccumulatedMs[0], 0);
    EXPECT_FALSE(stats.staleCheckNeeded);
    frame.black({0, 0, 1, 1});
    classify(7200);  // leaving white while stale starts no hold
    EXPECT_EQ(s.cellTimerActive[0], 0);
    EXPECT_DOUBLE_EQ(s.cellHoldMs[0], 0);
    frame.white({0, 0, 1, 1});
    classify(7300);
    EXPECT_EQ(s.cellStale[0], 0);
    EXPECT_EQ(s.cellTimerActive[0], 1);
}

TEST_F(ClassifyFixture, StalePassTakesLongCellsOfGroupsPastTheLimit) {
    config.staleAfterMs = 5000;
    config.shortStaleAfterMs = 3000;
    classify(1000);
    // Row 0: cells 0 to 3 connected with 5100, 3100, 2000 and exactly the short limit; cell 15 alone with
    // 4000 ms, cell 8 alone with exactly the limit.
    activate({{0, 5100}, {1, 3100}, {2, 2000}, {3, 3000}, {8, 5000}, {15, 4000}});
    markStaleCells(s, config);
    EXPECT_EQ(s.cellStale[0], 1);
    EXPECT_EQ(s.cellStale[1], 1);
    EXPECT_EQ(s.cellStale[2], 0);
    EXPECT_EQ(s.cellTimerActive[2], 1);
    EXPECT_DOUBLE_EQ(s.cellAccumulatedMs[2], 2000);
    EXPECT_EQ(s.cellStale[15], 0);
    EXPECT_EQ(s.cellTimerActive[15], 1);
    EXPECT_EQ(s.cellStale[3], 0);
    EXPECT_EQ(s.cellStale[8], 0);
}

// The stale pass finds its groups run by run; on random grids it must settle the cells that a plain flood fill
// over the eight neighbours settles, group by group.
TEST(StalePass, MatchesAPlainFloodFill) {
    std::mt19937 rng(41);
    for (int round = 0; round < 30; ++round) {
        GridSession g(60 + int32_t(rng() % 80), 40 + int32_t(rng() % 50), 30 + int32_t(rng() % 50));
        ActiveRegionSession& s = g.s;
        const unsigned density = 2 + rng() % 4;
        for (size_t i = 0; i < s.cellTimerActive.size(); ++i) {
            s.cellTimerActive[i] = rng() % density == 0;
            s.cellAccumulatedMs[i] = s.cellTimerActive[i] ? double(rng() % 6000) : 0.0;
            s.cellHoldMs[i] = s.cellTimerActive[i] ? 10.0 : 0.0;
        }
        PreprocessUpdateConfig config;
        config.staleAfterMs = 5000 + double(rng() % 900);
        config.shortStaleAfterMs = 3000;

        ActiveRegionSession want = s;
        for (const std::vector<size_t>& group :
             plainEightNeighbourGroups(want, [&](size_t cell) { return want.cellTimerActive[cell] != 0; })) {
            bool over = false;
            for (size_t cell : group) over |= want.cellAccumulatedMs[cell] > config.staleAfterMs;
            if (!over) continue;
            for (size_t cell : group) {
                if (want.cellAccumulatedMs[cell] <= config.shortStaleAfterMs) continue;
                want.cellStale[cell] = 1;
                want.cellTimerActive[cell] = 0;
                want.cellAccumulatedMs[cell] = 0;
                want.cellHoldMs[cell] = 0;
            }
        }
        markStaleCells(s, config);
        ASSERT_EQ(s.cellStale, want.cellStale) << round;
        ASSERT_EQ(s.cellTimerActive, want.cellTimerActive) << round;
        ASSERT_EQ(s.cellAccumulatedMs, want.cellAccumulatedMs) << round;
        ASSERT_EQ(s.cellHoldMs, want.cellHoldMs) << round;
    }
}

TEST_F(ClassifyFixture, ExclusionMaskClearsCellsAndReleasesThemAsFresh) {
    frame.fill({0, 0, 4, 4}, 255, 255, 255);
    classify(1000);
    classify(1500);
    EXPECT_DOUBLE_EQ(s.cellAccumulatedMs[5], 500);

    exclusions = {{0, 0, 0.5, 0.5}};  // pixels 0..1 × 0..1
    frame.fill({0, 0, 4, 4}, 10, 20, 30);
    classify(1600);
    EXPECT_EQ(s.exclusionRects, (std::vector<PixelRect>{{0, 0, 2, 2}}));
    EXPECT_EQ(s.cellExcluded[0], 1);
    EXPECT_EQ(s.cellWhite[0], 0);
    EXPECT_EQ(s.cellTimerActive[0], 0);
    EXPECT_DOUBLE_EQ(s.cellAccumulatedMs[0], 0);
    EXPECT_EQ(s.cellC0[0], 255);  // an excluded cell keeps the bytes of its last included update
    EXPECT_EQ(s.cellC0[3], 10);

    // The same boxes leave the mask as it is.
    s.cellExcluded[3] = 1;
    classify(1700);
    EXPECT_EQ(s.cellExcluded[3], 1);
    s.cellExcluded[3] = 0;

    // Released while white: counts as turning white.
    exclusions.clear();
    frame.fill({0, 0, 4, 4}, 255, 255, 255);
    classify(1800);
    EXPECT_EQ(s.cellExcluded[0], 0);
    EXPECT_EQ(s.cellTimerActive[0], 1);
    EXPECT_DOUBLE_EQ(s.cellAccumulatedMs[0], 100);  // from 0, plus this update's elapsed time

    // A box that moves, the count staying one, replaces the old mask.
    exclusions = {{0, 0, 0.5, 0.5}};
    classify(1850);
    ASSERT_EQ(s.cellExcluded[0], 1);
    exclusions = {{0.5, 0.5, 0.5, 0.5}};  // pixels 2..3 × 2..3
    classify(1860);
    EXPECT_EQ(s.exclusionRects, (std::vector<PixelRect>{{2, 2, 4, 4}}));
    EXPECT_EQ(s.cellExcluded[0], 0);
    EXPECT_EQ(s.cellExcluded[10], 1);

    // A box that converts to an empty rectangle excludes nothing.
    exclusions = {{0.5, 0, 0, 1}};
    classify(1900);
    EXPECT_TRUE(s.exclusionRects.empty());
    EXPECT_EQ(s.cellExcluded[0], 0);
}

TEST_F(ClassifyFixture, ColourFlags) {
    config.whiteRules = {ColorRule{0, 255, 0, 255, 200, 255, -1, -1, -1}};  // bluish
    config.specialRules = {ColorRule{0, 40, 0, 40, 0, 40, -1, -1, -1}};     // any dark
    frame.fill({0, 0, 1, 1}, 0, 0, 250);                                    // white by rule only
    frame.fill({1, 0, 2, 1}, 150, 150, 150);                                // light grey
    classify(1000);
    EXPECT_EQ(s.cellWhite[0], 1);
    EXPECT_EQ(s.cellLightGrey[0], 1);
    EXPECT_EQ(s.cellWhite[1], 0);
    EXPECT_EQ(s.cellLightGrey[1], 1);
    EXPECT_EQ(s.cellSpecial[2], 1);  // black, by the general rules
    config.specialEnabled = false;
    classify(1100);
    for (uint8_t special : s.cellSpecial) EXPECT_EQ(special, 0);
}

TEST_F(ClassifyFixture, AbsentPixelsChangeNothing) {
    classify(1000);
    classifyCells(s, nullptr, 4, 4, 16, 2000, config, exclusions, stats);
    EXPECT_EQ(s.lastTimeMs, 1000);
    EXPECT_FALSE(stats.staleCheckNeeded);
}

// Without white rules the fixed colour tests run block by block; a white rule that never matches sends the
// same frames down the per-cell path, which must leave every cell as the block-wise one does. The frames mix
// idle stretches with white, grey, dark and red patches, the time jumps and goes back, and exclusions change.
TEST(ClassifyPaths, BlockwiseEqualsPerCellOnRandomFrames) {
    const ColorRule neverMatches{1, 0, 0, 255, 0, 255, -1, -1, -1};  // c0Min above c0Max
    const uint8_t palette[][3] = {{255, 255, 255}, {200, 190, 185}, {190, 150, 150}, {150, 150, 150},
                                  {30, 40, 20},    {200, 50, 60},   {0, 0, 0},       {120, 200, 90}};
    for (const bool fixedPair : {false, true}) {
        std::mt19937 rng(fixedPair ? 7 : 11);
        PreprocessUpdateConfig blockwise;
        blockwise.specialEnabled = fixedPair;
        blockwise.specialRules = {kDarkSpecialPattern, kRedSpecialPattern};
        blockwise.staleAfterMs = 900;
        blockwise.shortStaleAfterMs = 500;
        blockwise.whiteHoldMs = 250;
        PreprocessUpdateConfig perCell = blockwise;
        perCell.whiteRules = {neverMatches};
        ASSERT_EQ(specialFastPathApplies(blockwise), fixedPair);

        // Everything the classification and the stale pass write.
        const auto cellState = [](const ActiveRegionSession& s) {
            return std::tie(s.cellC0, s.cellC1, s.cellC2, s.cellWhite, s.cellLightGrey, s.cellSpecial,
                            s.cellTimerActive, s.cellStale, s.cellExcluded, s.cellAccumulatedMs, s.cellHoldMs,
                            s.timerActiveCells, s.lastTimeMs, s.exclusionRects);
        };
        TestFrame frame(150, 70);  // one cell per pixel: 10500 cells, not a whole number of blocks
        ActiveRegionSession a;
        ActiveRegionSession b;
        std::vector<NormalizedBox> exclusions;
        int64_t t = 1000;
        for (int step = 0; step < 150; ++step) {
            if (step % 25 == 0) frame.black({0, 0, frame.width, frame.height});
            for (int k = 0; k < 3; ++k) {
                const int32_t x = int32_t(rng() % 150);
                const int32_t y = int32_t(rng() % 70);
                const uint8_t* c = palette[rng() % 8];
                frame.fill({x, y, x + 1 + int32_t(rng() % 40), y + 1 + int32_t(rng() % 20)}, c[0], c[1], c[2]);
            }
            for (int k = 0; k < 20; ++k) {
                const int32_t x = int32_t(rng() % 150);
                const int32_t y = int32_t(rng() % 70);
                frame.fill({x, y, x + 1, y + 1}, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
            }
            if (step % 10 == 3) {
                exclusions.clear();
                for (uint32_t k = rng() % 3; k > 0; --k) {
                    exclusions.push_back(
                        {(rng() % 100) / 100.0, (rng() % 100) / 100.0, (rng() % 30) / 100.0, (rng() % 30) / 100.0});
                }
            }
            t += rng() % 8 == 0 ? -40 : int64_t(rng() % 300);
            PreprocessStats statsA;
            PreprocessStats statsB;
            for (ActiveRegionSession* s : {&a, &b}) layoutSampleGrid(*s, frame.width, frame.height, frame.stride, 150);
            classifyCells(a, frame.data(), frame.width, frame.height, frame.stride, t, blockwise, exclusions, statsA);
            classifyCells(b, frame.data(), frame.width, frame.height, frame.stride, t, perCell, exclusions, statsB);
            ASSERT_EQ(statsA.staleCheckNeeded, statsB.staleCheckNeeded) << step;
            if (statsA.staleCheckNeeded) {
                markStaleCells(a, blockwise);
                markStaleCells(b, perCell);
            }
            ASSERT_TRUE(cellState(a) == cellState(b)) << step;
        }
    }
}

}  // namespace
}  // namespace tableseer
