/*
 * Checks the lifecycle of a session: its default state, what an update returns and stores, and
 * what a reset clears. The tests call the free functions on a plain struct and read its fields
 * directly, so state carried between frames is visible. Updates on one session build on each other
 * through the stored time and tracks, and a reset must cut that link even when the next frame has
 * the same size.
 */
#include "session.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // Emptying cellWhite must leave its storage allocated for reuse, whereas the two search
    // vectors below must end at zero capacity, which clear() alone would not achieve.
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
    // The stride of 32 is 8 pixels times 4 bytes. The negative reference and a time beyond 32 bits
    // would expose a lost sign or a narrowed integer.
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

TEST(PreprocessSession, ResetThenSameSizeStartsAtTrackOneWithoutElapsedTime) {
    // A white square on black: one lasting region.
    const int32_t w = 64, h = 64;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
    for (int32_t y = 16; y < 48; ++y) {
        for (int32_t x = 16; x < 48; ++x) {
            // Sets three of the four bytes per pixel; the first square pixel starts at byte (16 *
            // 64 + 16) * 4 = 4160.
            for (int k = 0; k < 3; ++k) pixels[(static_cast<size_t>(y) * w + x) * 4 + k] = 255;
        }
    }
    ActiveRegionSession s;
    PreprocessUpdateConfig config;
    config.specialEnabled = false;  // the square has no special colour
    auto maxAccumulated = [&s] {
        double m = 0;
        for (double v : s.cellAccumulatedMs) m = std::max(m, v);
        return m;
    };
    updateSession(s, pixels.data(), w, h, w * 4, 1, 1000, config, {});
    updateSession(s, pixels.data(), w, h, w * 4, 2, 2000, config, {});
    ASSERT_FALSE(s.tracks.empty());
    // Only the gap 2000 - 1000 counts. A result of 2000 would mean the first update had measured
    // from the initial zero.
    ASSERT_EQ(maxAccumulated(), 1000);
    // Moves the counter off its start, so "track-1" below can come only from the reset.
    s.nextTrackNumber = 5;  // as after tracks that came and went

    resetSession(s);
    updateSession(s, pixels.data(), w, h, w * 4, 3, 3000, config, {});
    ASSERT_FALSE(s.tracks.empty());
    EXPECT_EQ(s.tracks[0].id, "track-1");
    // A surviving lastTimeMs of 2000 would add 1000 ms here.
    EXPECT_EQ(maxAccumulated(), 0) << "no time elapses in the first update after a reset";
    EXPECT_EQ(s.lastTimeMs, 3000);
}

TEST(PreprocessSession, SteadyClockDoesNotGoBack) {
    const double a = steadyNowMs();
    const double b = steadyNowMs();
    // Two close readings may be equal, so a strict comparison could fail.
    EXPECT_GE(b, a);
}

}  // namespace
}  // namespace tableseer
