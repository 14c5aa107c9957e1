#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "cells.h"
#include "regions.h"
#include "stages.h"
#include "test_frame.h"

namespace tableseer {
namespace {

// Turns off the minimum region size and the special-cell test, so grouping alone decides which
// regions come out. All other fields, the density limits included, keep their defaults, and
// several tests below rely on those.
PreprocessUpdateConfig plainConfig() {
    PreprocessUpdateConfig config;
    config.minRegionCells = 0;
    config.specialEnabled = false;
    return config;
}

// About a quarter of the cells are active, half of those white. The two lists are compared by
// position, so the order of the regions is tested as well as their content.
TEST(RawRegions, MembershipMatchesPlainFloodFill) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        GridSession g(90 + int32_t(rng() % 50), 60 + int32_t(rng() % 40), 40);
        const int32_t columns = g.s.gridColumns;
        const int32_t rows = g.s.gridRows;
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                if (rng() % 4 == 0) g.activate(r, c, rng() % 2 == 0);
            }
        }
        g.finish();
        const std::vector<RegionRecord> raw = extractRawRegions(g.s, plainConfig());

        // Reference: label every active cell by a recursive-free flood fill over the same neighbourhood.
        std::vector<int32_t> label(g.s.cellTimerActive.size(), -1);
        std::vector<RegionRecord> expected;
        // Seeds are tried in rising cell index, so the groups are listed by their lowest cell.
        // extractRawRegions has to return its regions in this same order.
        for (size_t seed = 0; seed < label.size(); ++seed) {
            if (!g.s.cellTimerActive[seed] || label[seed] >= 0) continue;
            const int32_t id = int32_t(expected.size());
            std::vector<size_t> stack = {seed};
            // A cell is labelled when it is pushed, not when it is popped. Otherwise a cell
            // reached from several neighbours would be stacked more than once and its white flag
            // added repeatedly.
            label[seed] = id;
            CellExtents extents;
            int32_t white = 0;
            while (!stack.empty()) {
                const size_t cell = stack.back();
                stack.pop_back();
                extents.addCell(g.s, cell);
                white += g.s.cellWhite[cell];
                const int32_t r = int32_t(cell) / columns;
                const int32_t c = int32_t(cell) % columns;
                // Neighbours are the eight adjacent cells plus the cells two rows up and down in
                // the same column. From (10, 10) the cell (12, 10) is reached, but (12, 11) is
                // not: its row distance is 2 and its column differs.
                for (int32_t nr = r - 2; nr <= r + 2; ++nr) {
                    for (int32_t nc = c - 1; nc <= c + 1; ++nc) {
                        const bool near = (std::abs(nr - r) <= 1) || nc == c;
                        if (!near || nr < 0 || nr >= rows || nc < 0 || nc >= columns) continue;
                        const size_t n = g.cell(nr, nc);
                        if (g.s.cellTimerActive[n] && label[n] < 0) {
                            label[n] = id;
                            stack.push_back(n);
                        }
                    }
                }
            }
            RegionRecord region;
            region.box = cellExtentBox(g.s, extents);
            region.nonExcludedCells = countNonExcludedCells(g.s, region.box);
            // The divisor is at least 1, so a box whose cells are all excluded does not divide by
            // zero.
            region.score = double(white) / std::max(1, region.nonExcludedCells);
            expected.push_back(region);
        }
        // With only a few groups a wrong merge or a wrong order could go unnoticed, so each round
        // must yield at least four.
        ASSERT_GT(expected.size(), 3u);
        ASSERT_EQ(raw.size(), expected.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            EXPECT_EQ(raw[i].box, expected[i].box);
            EXPECT_EQ(raw[i].nonExcludedCells, expected[i].nonExcludedCells);
            EXPECT_DOUBLE_EQ(raw[i].score, expected[i].score);
        }
    }
}

TEST(RawRegions, MinimumCellsAndSpecialCount) {
    GridSession g(1920, 1080, 378);
    g.activate(10, 10, true);  // a lone cell: its box covers only a few cells
    g.activate(50, 50, true);  // two cells two rows apart in one column join
    g.activate(52, 50, true);
    g.finish();
    PreprocessUpdateConfig config = plainConfig();
    // Neither box covers 35 cells, so both groups are dropped. With the minimum back at 0 they
    // return.
    config.minRegionCells = 35;
    EXPECT_TRUE(extractRawRegions(g.s, config).empty());
    config.minRegionCells = 0;
    const std::vector<RegionRecord> raw = extractRawRegions(g.s, config);
    ASSERT_EQ(raw.size(), 2u);
    // The box reaches 3 pixels above the topmost sample and ends 4 below the lowest, with the
    // bottom edge exclusive. A single sample at y = 100 would give 97 to 104, seven pixel rows.
    EXPECT_EQ(raw[1].box.top, g.s.cellY[g.cell(50, 50)] - 3);
    EXPECT_EQ(raw[1].box.bottom, g.s.cellY[g.cell(52, 50)] + 4);

    // With the special test on, a group needs its special cells under the tight box of its samples.
    config.specialEnabled = true;
    // No cell is marked special yet, so even a minimum of one rejects both groups.
    config.minSpecialCells = 1;
    EXPECT_TRUE(extractRawRegions(g.s, config).empty());
    // Only the second group holds this cell. The lone cell still counts zero special cells and
    // stays out, which leaves one region.
    g.s.cellSpecial[g.cell(52, 50)] = 1;
    g.finish();
    const std::vector<RegionRecord> special = extractRawRegions(g.s, config);
    ASSERT_EQ(special.size(), 1u);
    EXPECT_EQ(special[0].specialCells, 1);
    // A special cell between the samples' rows, inside the group's box but not under its samples, is not counted.
    const size_t between = g.cell(51, 50);
    const PixelRect& box = special[0].box;
    // These asserts establish the setting before it is used: the cell's sample lies inside the
    // padded box, yet at another x than the sample above it. Without both facts the next check
    // would prove nothing.
    ASSERT_TRUE(g.s.cellX[between] >= box.left && g.s.cellX[between] < box.right && g.s.cellY[between] >= box.top &&
                g.s.cellY[between] < box.bottom);
    ASSERT_NE(g.s.cellX[between], g.s.cellX[g.cell(50, 50)]);
    g.s.cellSpecial[between] = 1;
    g.finish();
    // If special cells were counted over the padded box, the count would now be 2 and the group
    // would pass.
    config.minSpecialCells = 2;
    EXPECT_TRUE(extractRawRegions(g.s, config).empty());
    // A count of zero meets a negative minimum, so the lone cell's group comes back too.
    config.minSpecialCells = -3;
    EXPECT_EQ(extractRawRegions(g.s, config).size(), 2u);
}

TEST(RawRegions, CellsMadeStaleStartNoGroup) {
    GridSession g(100, 100, 100);
    for (int32_t c = 0; c < 10; ++c) g.activate(5, c, true);
    g.finish();
    // The flags are cleared after finish(), which is not run again, so the extraction has to go by
    // the flags as they stand now.
    for (int32_t c = 0; c < 10; ++c) g.s.cellTimerActive[g.cell(5, c)] = 0;  // as the stale pass leaves them
    EXPECT_TRUE(extractRawRegions(g.s, plainConfig()).empty());
}

TEST(DensitySplit, CandidateRule) {
    struct Case {
        int32_t cells;
        double score;
        bool enabled;
        bool expected;
    };
    // The rows sit on either side of the default limits. 1199 cells are one too few; a score of
    // 0.38 is already too dense; 1200 × 0.02 estimates 24 white cells, which is not enough, while
    // 1600 × 0.02 passes at the same score.
    const std::vector<Case> cases = {
        {1200, 0.2, true, true},  {1200, 0.38, true, false}, {1200, 0.02, true, false},
        {1199, 0.2, true, false}, {1200, 0.2, false, false}, {1600, 0.02, true, true},  // estimate 32
    };
    for (const Case& c : cases) {
        PreprocessUpdateConfig config;
        config.densitySplitEnabled = c.enabled;
        RegionRecord region;
        region.nonExcludedCells = c.cells;
        region.score = c.score;
        EXPECT_EQ(isDensitySplitCandidate(config, region), c.expected) << c.cells << " " << c.score;
    }
}

TEST(DensitySplit, BandsOfRowCounts) {
    struct Case {
        std::vector<int32_t> counts;
        std::vector<std::pair<int32_t, int32_t>> bands;
    };
    // In the first case the single weak row 2 is bridged, so rows 0 to 3 form one band, but the
    // two weak rows 4 and 5 end it. In the last case row 1 is bridged likewise and the trailing
    // zeros stay outside. A profile that peaks at 2 gives no band.
    const std::vector<Case> cases = {
        {{5, 5, 1, 5, 1, 1, 5}, {{0, 3}, {6, 6}}},
        {{2, 2, 2}, {}},
        {{0, 10, 10, 3, 0, 10}, {{1, 2}, {5, 5}}},  // threshold ceil(3.5) = 4
        {{3, 0, 3, 0, 0}, {{0, 2}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int32_t, int32_t>> bands;
        // Returning false asks for the next band, so all of them are collected. referenceSplit
        // below returns true once it has enough parts.
        forEachDensityBand(c.counts, [&](int32_t first, int32_t last) {
            bands.emplace_back(first, last);
            return false;
        });
        EXPECT_EQ(bands, c.bands);
    }
}

// The density window is counted from the row prefix tables; on random flags and window shapes, also at the
// grid's border and with even or non-positive sizes, it must count what the cells themselves hold.
TEST(DensitySplit, WindowCountsMatchTheCells) {
    std::mt19937 rng(21);
    for (int round = 0; round < 20; ++round) {
        GridSession g(40 + int32_t(rng() % 80), 30 + int32_t(rng() % 60), 20 + int32_t(rng() % 50));
        // The flags are written straight into the arrays, so a cell can be both white and
        // excluded. Such a cell must count neither as white nor towards the divisor.
        for (size_t i = 0; i < g.s.cellWhite.size(); ++i) {
            g.s.cellWhite[i] = rng() % 3 == 0;
            g.s.cellExcluded[i] = rng() % 6 == 0;
        }
        g.finish();
        PreprocessUpdateConfig config = plainConfig();
        // Rows run from -1 to 7 and columns from -1 to 11. Integer halving makes 4 reach two cells
        // each way, the same window as 5, while -1, 0 and 1 all leave just the cell's own row or
        // column.
        config.densityWindowRows = int32_t(rng() % 9) - 1;
        config.densityWindowColumns = int32_t(rng() % 13) - 1;
        config.densityWindowMinWhite = int32_t(rng() % 6);
        config.densityWindowMinRatio = 0.1 * double(rng() % 6);
        const int32_t halfRows = std::max(0, config.densityWindowRows / 2);
        const int32_t halfColumns = std::max(0, config.densityWindowColumns / 2);
        for (int32_t row = 0; row < g.s.gridRows; ++row) {
            for (int32_t column = 0; column < g.s.gridColumns; ++column) {
                int32_t white = 0, nonExcluded = 0;
                for (int32_t r = std::max(0, row - halfRows); r <= std::min(g.s.gridRows - 1, row + halfRows); ++r) {
                    for (int32_t c = std::max(0, column - halfColumns);
                         c <= std::min(g.s.gridColumns - 1, column + halfColumns); ++c) {
                        if (g.s.cellExcluded[g.cell(r, c)]) continue;
                        ++nonExcluded;
                        white += g.s.cellWhite[g.cell(r, c)];
                    }
                }
                // Both limits are inclusive. A window of excluded cells only has the ratio 0 / 1 =
                // 0, so it is dense just when both minimums are 0.
                const bool dense = white >= config.densityWindowMinWhite &&
                                   double(white) / std::max(1, nonExcluded) >= config.densityWindowMinRatio;
                ASSERT_EQ(isDenseWindow(g.s, config, row, column), dense) << round << " " << row << " " << column;
            }
        }
    }
}

// The density split written plainly: every cell tested on its own, groups grown from every seed in cell order
// over the eight neighbours, a group's bands found by scanning all its cells.
std::vector<RegionRecord> referenceSplit(const ActiveRegionSession& s, const PreprocessUpdateConfig& config,
                                         const RegionRecord& parent) {
    std::vector<RegionRecord> parts;
    const int32_t columns = s.gridColumns, rows = s.gridRows;
    const size_t cells = s.cellX.size();
    std::vector<uint8_t> seed(cells);
    for (size_t i = 0; i < cells; ++i) {
        const PixelRect& b = parent.box;
        // Belonging to the parent is judged by the sample point lying in its box, with right and
        // bottom exclusive. Active cells of another region that fall inside the box therefore take
        // part as well.
        seed[i] = s.cellX[i] >= b.left && s.cellX[i] < b.right && s.cellY[i] >= b.top && s.cellY[i] < b.bottom &&
                  s.cellTimerActive[i] && s.cellWhite[i] &&
                  isDenseWindow(s, config, int32_t(i) / columns, int32_t(i) % columns);
    }
    // Appends a part and returns true only when the box passes both limits. The density is taken
    // over all cells of the box, not just the seeds of the group, so white cells that were no
    // seeds raise it.
    auto accept = [&](const CellExtents& e) {
        const PixelRect box = cellExtentBox(s, e);
        const int32_t n = countNonExcludedCells(s, box);
        const double density = double(countWhiteCells(s, box)) / std::max(1, n);
        if (n < config.densityPartMinCells || density < config.densityPartMinScore) return false;
        RegionRecord part;
        part.box = box;
        part.score = density;
        part.nonExcludedCells = n;
        parts.push_back(part);
        return true;
    };
    // A limit of zero or less acts as 1, so the split can still produce one part.
    const int32_t maxParts = std::max(1, config.densityMaxParts);
    for (const std::vector<size_t>& group :
         plainEightNeighbourGroups(s, [&](size_t cell) { return seed[cell] != 0; })) {
        CellExtents whole;
        for (size_t cell : group) whole.addCell(s, cell);
        // The whole group is tried first. Only when its box is too small or too thin is it cut
        // into bands of rows, each judged on its own.
        if (!accept(whole)) {
            std::vector<int32_t> rowCounts(size_t(rows), 0);
            for (size_t cell : group) ++rowCounts[cell / columns];
            forEachDensityBand(rowCounts, [&](int32_t first, int32_t last) {
                CellExtents band;
                for (size_t cell : group)
                    if (int32_t(cell) / columns >= first && int32_t(cell) / columns <= last) band.addCell(s, cell);
                if (!band.empty()) accept(band);
                // A rejected band does not end the walk; only reaching the part limit does.
                return int32_t(parts.size()) >= maxParts;
            });
        }
        if (int32_t(parts.size()) >= maxParts) break;
    }
    return parts;
}

// Random sparse areas with dense patches and thin dense bands: the split finds the parts the plain one finds.
TEST(DensitySplit, PartsMatchThePlainSplit) {
    std::mt19937 rng(31);
    size_t splits = 0;
    for (int round = 0; round < 30; ++round) {
        GridSession g(300, 200, 120 + int32_t(rng() % 60));
        const int32_t rows = g.s.gridRows, columns = g.s.gridColumns;
        // Everything inside a margin of four cells is active, with about one cell in nine white,
        // which gives the sparse background.
        for (int32_t r = 4; r < rows - 4; ++r)
            for (int32_t c = 4; c < columns - 4; ++c) g.activate(r, c, rng() % 9 == 0);
        for (int patch = 0; patch < 6; ++patch) {
            const int32_t r0 = 4 + int32_t(rng() % unsigned(rows - 16)),
                          c0 = 4 + int32_t(rng() % unsigned(columns - 30));
            // Patches are 1 to 10 rows high and 3 to 27 columns wide, with about four cells in
            // five white. The one-row patches supply the thin bands.
            const int32_t h = 1 + int32_t(rng() % 10), w = 3 + int32_t(rng() % 25);
            for (int32_t r = r0; r < std::min(rows - 4, r0 + h); ++r)
                for (int32_t c = c0; c < std::min(columns - 4, c0 + w); ++c) g.activate(r, c, rng() % 5 != 0);
        }
        for (size_t i = 0; i < g.s.cellExcluded.size(); ++i) g.s.cellExcluded[i] = rng() % 50 == 0;
        g.finish();
        PreprocessUpdateConfig config = plainConfig();
        // The minimum is lowered so that regions on these small grids qualify for a split.
        config.densitySplitMinCells = 100;
        config.densityPartMinCells = 10 + int32_t(rng() % 30);
        config.densityMaxParts = 1 + int32_t(rng() % 12);
        for (const RegionRecord& parent : extractRawRegions(g.s, config)) {
            if (!isDensitySplitCandidate(config, parent)) continue;
            std::vector<RegionRecord> want = referenceSplit(g.s, config, parent);
            const std::vector<RegionRecord> got = filterRegionCandidates(g.s, {parent}, config);
            // When no part is accepted the filter hands back the parent itself, so that is the
            // expected result.
            if (want.empty()) want.push_back(parent);
            splits += want.size() > 1;
            ASSERT_EQ(got.size(), want.size()) << round;
            for (size_t k = 0; k < want.size(); ++k) {
                ASSERT_EQ(got[k].box, want[k].box) << round << " " << k;
                ASSERT_EQ(got[k].nonExcludedCells, want[k].nonExcludedCells);
                // The scores are compared exactly, since both sides have to divide the same two
                // counts.
                ASSERT_EQ(got[k].score, want[k].score);
            }
        }
    }
    // Without this the test could pass by comparing nothing but unsplit parents.
    EXPECT_GT(splits, 10u);
}

// The split's parts against the plain split's, one by one.
void expectSameParts(const std::vector<RegionRecord>& got, const std::vector<RegionRecord>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].box, want[k].box) << k;
        EXPECT_EQ(got[k].nonExcludedCells, want[k].nonExcludedCells) << k;
        EXPECT_EQ(got[k].score, want[k].score) << k;
    }
}

// A dense group of another region that crosses the parent's right edge: only its cells whose sample lies in the
// parent's box are seeds. The box ends half a cell and a pixel beyond the outermost sample, so at cell widths of
// 2 to 4 pixels the next samples, in rows of either parity, lie on that edge, a pixel before it or just past it.
TEST(DensitySplit, AnotherRegionAcrossTheParentsRightEdgeMatchesThePlainSplit) {
    for (int32_t cellWidth : {2, 3, 4}) {
        for (int32_t armRow : {12, 13}) {  // the parent's outermost sample in a row of either parity
            SCOPED_TRACE(testing::Message() << "cell width " << cellWidth << ", arm in row " << armRow);
            GridSession g(100 * cellWidth, 80 * cellWidth, 100);  // 100 x 80 cells of cellWidth pixels
            ASSERT_EQ(g.s.gridColumns, 100);
            // The parent: a sparse area with a dense patch, and a one-row arm out to column 79.
            for (int32_t r = 10; r < 50; ++r)
                for (int32_t c = 10; c < 60; ++c) g.activate(r, c, r >= 15 && r < 25 && c >= 15 && c < 25);
            for (int32_t c = 60; c < 80; ++c) g.activate(armRow, c, false);
            // The other region: dense, columns 70 to 89 of rows well below the arm.
            for (int32_t r = 30; r < 45; ++r)
                for (int32_t c = 70; c < 90; ++c) g.activate(r, c, true);
            g.finish();
            const PreprocessUpdateConfig config = plainConfig();
            const std::vector<RegionRecord> raw = extractRawRegions(g.s, config);
            ASSERT_EQ(raw.size(), 2u);
            const RegionRecord& parent = raw[0];
            ASSERT_TRUE(isDensitySplitCandidate(config, parent));
            ASSERT_LT(g.s.cellX[g.cell(30, 79)], parent.box.right);
            ASSERT_GE(g.s.cellX[g.cell(30, 82)], parent.box.right);

            const std::vector<RegionRecord> want = referenceSplit(g.s, config, parent);
            ASSERT_EQ(want.size(), 2u);  // the parent's patch, then the other region's cells inside the box
            ASSERT_GT(want[1].box.left, g.s.cellX[g.cell(30, 60)]);
            const std::vector<RegionRecord> got = filterRegionCandidates(g.s, {parent}, config);
            expectSameParts(got, want);
        }
    }
}

// The same at the parent's other edges: a sparse parent with a dense patch and an arm one cell wide out to the edge,
// and a dense group of another region across that edge. The probe, the other region's cell next beyond the parent's
// outermost sample, lies on the edge or a pixel from it, so that a seed rule off by one there takes a cell too many
// or too few. At a cell height of 2.5 pixels the rows' samples lie 2 and 3 pixels apart.
TEST(DensitySplit, AnotherRegionAcrossTheParentsOtherEdgesMatchesThePlainSplit) {
    struct Block {
        int32_t row0, row1, column0, column1;  // rows [row0, row1), columns [column0, column1)
    };
    struct Edge {
        int32_t PixelRect::*side;
        std::vector<int32_t> ActiveRegionSession::*sample;  // the sample coordinate across that side
    };
    struct Probe {
        int32_t row, column;
        int32_t offset;  // its sample less the edge
    };
    struct Case {
        const char* name;
        int32_t width, height;  // of the frame, for 100 x 80 cells
        Block arm;
        Block other;
        Edge edge;
        Probe probe;
    };
    const Edge left{&PixelRect::left, &ActiveRegionSession::cellX};
    const Edge top{&PixelRect::top, &ActiveRegionSession::cellY};
    const Edge bottom{&PixelRect::bottom, &ActiveRegionSession::cellY};
    const std::vector<Case> cases = {
        // The leftmost sample in an even row: the odd rows' next sample on the edge, a seed; the even rows' a pixel
        // outside it.
        {"left, cell width 2", 200, 160, {32, 33, 15, 30}, {42, 53, 5, 25}, left, {43, 14, 0}},
        // The row above a pixel outside the top edge.
        {"top, cell height 2", 200, 160, {3, 25, 35, 36}, {0, 22, 45, 65}, top, {2, 50, -1}},
        // The row above on the top edge: a seed.
        {"top row 3, cell height 2.5", 250, 200, {3, 25, 35, 36}, {0, 22, 45, 65}, top, {2, 50, 0}},
        // The row below on the bottom edge: no seed.
        {"bottom, cell height 2", 200, 160, {55, 66, 35, 36}, {58, 80, 45, 65}, bottom, {66, 50, 0}},
        // The row below a pixel inside the bottom edge: a seed.
        {"bottom row 64, cell height 2.5", 250, 200, {55, 65, 35, 36}, {58, 80, 45, 65}, bottom, {65, 50, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridSession g(c.width, c.height, 100);
        ASSERT_EQ(g.s.gridColumns, 100);
        ASSERT_EQ(g.s.gridRows, 80);
        auto activate = [&g](const Block& b, bool white) {
            for (int32_t r = b.row0; r < b.row1; ++r)
                for (int32_t column = b.column0; column < b.column1; ++column) g.activate(r, column, white);
        };
        // The parent: a sparse area of 30 x 40 cells with a dense patch of 10 x 10 cells, and its arm.
        activate({25, 55, 30, 70}, false);
        activate({35, 45, 45, 55}, true);
        activate(c.arm, false);
        activate(c.other, true);
        g.finish();
        const PreprocessUpdateConfig config = plainConfig();
        const std::vector<RegionRecord> raw = extractRawRegions(g.s, config);
        ASSERT_EQ(raw.size(), 2u);
        const RegionRecord& parent = raw[isDensitySplitCandidate(config, raw[0]) ? 0 : 1];
        ASSERT_TRUE(isDensitySplitCandidate(config, parent));
        const int32_t probe = (g.s.*c.edge.sample)[g.cell(c.probe.row, c.probe.column)];
        ASSERT_EQ(probe - parent.box.*c.edge.side, c.probe.offset);

        const std::vector<RegionRecord> want = referenceSplit(g.s, config, parent);
        ASSERT_EQ(want.size(), 2u);  // the parent's patch and the other region's cells inside the box
        const std::vector<RegionRecord> got = filterRegionCandidates(g.s, {parent}, config);
        expectSameParts(got, want);
    }
}

// A sparse active area 60 × 40 cells (held, not white) with two dense white patches of 10 × 10 cells.
GridSession sparseAreaWithPatches() {
    GridSession g(100, 100, 100);
    for (int32_t r = 10; r < 50; ++r) {
        for (int32_t c = 10; c < 70; ++c) g.activate(r, c, false);
    }
    // The patches are 25 columns apart, too far for their seeds to join. 200 white cells among 40
    // × 60 = 2400 active ones give a score near 0.08, sparse enough for a split.
    for (int32_t r = 15; r < 25; ++r) {
        for (int32_t c = 15; c < 25; ++c) g.activate(r, c, true);
        for (int32_t c = 50; c < 60; ++c) g.activate(r, c, true);
    }
    g.finish();
    return g;
}

TEST(DensitySplit, DensePartsTakeTheParentsPlace) {
    GridSession g = sparseAreaWithPatches();
    const PreprocessUpdateConfig config = plainConfig();
    const std::vector<RegionRecord> raw = extractRawRegions(g.s, config);
    ASSERT_EQ(raw.size(), 1u);
    ASSERT_TRUE(isDensitySplitCandidate(config, raw[0]));
    const std::vector<RegionRecord> parts = filterRegionCandidates(g.s, raw, config);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_LT(parts[0].box.left, parts[1].box.left);
    for (const RegionRecord& part : parts) {
        EXPECT_GE(part.score, 0.4);
        // A part carries the density of its own box, not the parent's score.
        EXPECT_EQ(part.score, double(countWhiteCells(g.s, part.box)) / part.nonExcludedCells);
    }

    PreprocessUpdateConfig onePart = config;
    // Zero is raised to 1, so the split stops after its first part.
    onePart.densityMaxParts = 0;
    EXPECT_EQ(filterRegionCandidates(g.s, raw, onePart).size(), 1u);

    PreprocessUpdateConfig disabled = config;
    disabled.densitySplitEnabled = false;
    const std::vector<RegionRecord> same = filterRegionCandidates(g.s, raw, disabled);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].box, raw[0].box);

    // A parent in which nothing is dense passes unchanged.
    PreprocessUpdateConfig strict = config;
    // Nothing here is excluded, so no density exceeds 1 and no part can reach 1.1.
    strict.densityPartMinScore = 1.1;
    const std::vector<RegionRecord> unchanged = filterRegionCandidates(g.s, raw, strict);
    ASSERT_EQ(unchanged.size(), 1u);
    EXPECT_EQ(unchanged[0].box, raw[0].box);
}

}  // namespace
}  // namespace tableseer
