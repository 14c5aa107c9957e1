#include "session.h"

#include <gtest/gtest.h>

#include <vector>

namespace tableseer {
namespace {

TEST(PreprocessSession, StartsWithoutGridAndCountersAtOne) {
    const ActiveRegionSession s;
    EXPECT_EQ(s.gridColumns, 0);
    EXPECT_EQ(s.gridRows, 0);
    EXPECT_EQ(s.nextTrackNumber, 1);
    EXPECT_EQ(s.visitStamp, 1);
    EXPECT_EQ(s.lastTimeMs, 0);
    EXPECT_TRUE(s.lastSpecialEnabled);
    EXPECT_EQ(s.lastMinSpecialCells, 1);
    EXPECT_TRUE(s.lastFilterSpecialAreas);
}

TEST(PreprocessSession, ResetKeepsCellCapacityAndGivesBackSearchScratch) {
    ActiveRegionSession s;
    s.frameWidth = 100;
    s.frameHeight = 50;
    s.frameStride = 400;
    s.gridColumns = 10;
    s.gridRows = 5;
    s.nextTrackNumber = 9;
    s.visitStamp = 77;
    s.lastTimeMs = 1234;
    s.cellWhite.assign(50, 1);
    s.whitePrefix.assign(55, 3);
    s.searchQueue.assign(50, 2);
    s.componentCells.assign(50, 2);
    s.tracks.resize(3);
    s.lastSpecialEnabled = false;
    s.lastMinSpecialCells = 7;
    s.lastFilterSpecialAreas = false;

    resetSession(s);

    EXPECT_EQ(s.frameWidth + s.frameHeight + s.frameStride + s.gridColumns + s.gridRows, 0);
    EXPECT_EQ(s.nextTrackNumber, 1);
    EXPECT_EQ(s.visitStamp, 1);
    EXPECT_EQ(s.lastTimeMs, 0);
    EXPECT_TRUE(s.cellWhite.empty());
    EXPECT_GE(s.cellWhite.capacity(), 50u);
    EXPECT_TRUE(s.whitePrefix.empty());
    EXPECT_TRUE(s.tracks.empty());
    EXPECT_EQ(s.searchQueue.capacity(), 0u);
    EXPECT_EQ(s.componentCells.capacity(), 0u);
    EXPECT_TRUE(s.lastSpecialEnabled);
    EXPECT_EQ(s.lastMinSpecialCells, 1);
    EXPECT_TRUE(s.lastFilterSpecialAreas);
}

TEST(PreprocessSession, UpdateEchoesTheFrameAndCopiesSpecialSettings) {
    ActiveRegionSession s;
    const std::vector<uint8_t> pixels(8 * 4 * 4, 0);
    PreprocessUpdateConfig config;
    config.specialEnabled = false;
    config.minSpecialCells = 5;
    config.filterSpecialAreas = false;
    const auto result = updateSession(s, pixels.data(), 8, 4, 32, -77, 123456789012LL, config, {});
    EXPECT_EQ(result.width, 8);
    EXPECT_EQ(result.height, 4);
    EXPECT_EQ(result.frameRef, -77);
    EXPECT_EQ(result.timeMs, 123456789012LL);
    EXPECT_TRUE(result.ringMatches.empty());
    EXPECT_GE(result.ringScanMs, 0.0);
    EXPECT_EQ(result.stats.regionCount, 0);
    EXPECT_EQ(result.stats.specialCellMax, 0);
    EXPECT_FALSE(s.lastSpecialEnabled);
    EXPECT_EQ(s.lastMinSpecialCells, 5);
    EXPECT_FALSE(s.lastFilterSpecialAreas);
}

TEST(PreprocessSession, SteadyClockDoesNotGoBack) {
    const double a = steadyNowMs();
    const double b = steadyNowMs();
    EXPECT_GE(b, a);
}

}  // namespace
}  // namespace tableseer
