/*
 * Runs whole updates on synthetic frames, from lay-out through classification and prefix tables to
 * tracks and reported regions. The first two tests interrupt an update at a named failure point
 * and check that the same session gives correct results on the next call; the last one works
 * through the numbers of a single region.
 */
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "../failure_points.h"
#include "cells.h"
#include "session.h"
#include "test_frame.h"

namespace tableseer {
namespace {

struct PipelineFixture : ::testing::Test {
    ActiveRegionSession s;
    PreprocessUpdateConfig config;

    PipelineFixture() { config.specialEnabled = false; }
    // Also runs when a failed ASSERT leaves a test early, so an armed point does not reach the
    // next test.
    ~PipelineFixture() override { armFailurePoint("", 0); }

    PreprocessFrameResult update(const TestFrame& f, int64_t t) {
        return updateSession(s, f.data(), f.width, f.height, f.stride, 7, t, config, {});
    }
};

TEST_F(PipelineFixture, FailedLayoutThenUpdatesAtOldAndNewSize) {
    TestFrame small(40, 20);
    small.white({4, 4, 30, 16});
    TestFrame large(80, 60);
    large.white({10, 10, 60, 50});
    ASSERT_EQ(update(small, 1000).stats.candidateCount, 1);

    armFailurePoint("layout.cells", 1);
    EXPECT_THROW(update(large, 1100), std::bad_alloc);
    EXPECT_EQ(s.gridColumns, 0);

    // Old size: laid out afresh, so the track numbering starts again.
    const PreprocessFrameResult old = update(small, 1200);
    EXPECT_EQ(old.stats.cellCount, 800);
    EXPECT_EQ(old.stats.candidateCount, 1);
    ASSERT_EQ(s.tracks.size(), 1u);
    EXPECT_EQ(s.tracks[0].id, "track-1");

    const PreprocessFrameResult fresh = update(large, 1300);
    EXPECT_EQ(fresh.stats.cellCount, 80 * 60);
    EXPECT_EQ(fresh.stats.candidateCount, 1);
}

TEST_F(PipelineFixture, TablesLeftByAFailedUpdateAreNotRead) {
    TestFrame small(40, 20, 255, 255, 255);
    TestFrame large(80, 60, 255, 255, 255);
    update(small, 1000);
    armFailurePoint("update.classify", 1);  // after the lay-out, before the prefix tables
    EXPECT_THROW(update(large, 1100), std::bad_alloc);
    EXPECT_EQ(s.gridColumns * s.gridRows, 80 * 60);
    // The geometry is already 80 x 60, but the tables still have 20 * 41 = 820 entries where 60 *
    // 81 = 4860 are needed, so the count gives 0.
    EXPECT_EQ(countWhiteCells(s, {0, 0, 80, 60}), 0);
    update(large, 1200);
    EXPECT_EQ(countWhiteCells(s, {0, 0, 80, 60}), 80 * 60);
}

TEST_F(PipelineFixture, ReportedRegionAndCounters) {
    config.confirmHits = 1;
    TestFrame f(756, 420);
    f.white({100, 100, 140, 140});
    const PreprocessFrameResult r = update(f, 1000);
    ASSERT_EQ(r.regions.size(), 1u);
    // Cells are 2 pixels wide. White samples span x 100 to 139 and y 101 to 139, 20 rows of 20;
    // half a cell more on each side gives this box. It takes in one further sample per row, hence
    // 20 * 21 = 420 cells, 400 of them white.
    EXPECT_EQ(r.regions[0].box, (PixelRect{99, 100, 141, 141}));
    EXPECT_EQ(r.regions[0].nonExcludedCells, 420);
    EXPECT_DOUBLE_EQ(r.regions[0].score, 400.0 / 420.0);
    EXPECT_EQ(r.stats.regionCount, 1);
    EXPECT_EQ(r.stats.gridColumns, 378);
    EXPECT_EQ(r.stats.cellCount, 378 * 210);
    EXPECT_EQ(r.frameRef, 7);
}

}  // namespace
}  // namespace tableseer
