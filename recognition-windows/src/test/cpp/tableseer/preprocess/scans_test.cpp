// The three on-demand scans on hand-set cell state: their edge cases as tables, every component search
// against union-find on random masks, and their ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "cells.h"
#include "hand_color_scan.h"
#include "tableseer/binding/scan_results.h"
#include "special_area_scan.h"
#include "stages.h"
#include "test_frame.h"
#include "test_rules.h"
#include "white_connections.h"

namespace tableseer {
namespace {

// A laid-out session whose cells the tests set directly.
struct Cells {
    ActiveRegionSession s;
    Cells(int32_t width, int32_t height, int32_t gridCells) {
        // Lays out the grid without an update: 4 bytes per pixel give the stride, and no cell is
        // classified. A test has to set whatever flags its scan reads.
        layoutSampleGrid(s, width, height, width * 4, gridCells);
    }
    size_t at(int32_t row, int32_t column) const { return static_cast<size_t>(row * s.gridColumns + column); }
    size_t count() const { return s.cellX.size(); }
    // Sets the stored colour and leaves the flags alone, so a cell can look white without counting
    // as classified white.
    void colour(size_t i, uint8_t b0, uint8_t b1, uint8_t b2) {
        s.cellC0[i] = b0;
        s.cellC1[i] = b1;
        s.cellC2[i] = b2;
    }
    // Sets colour and both flags together because the scans read different ones: the hand scan
    // judges the colour, the area scans the flags.
    void white(size_t i) {
        colour(i, 255, 255, 255);
        s.cellWhite[i] = 1;
        s.cellLightGrey[i] = 1;
    }
    // Both ends are included: rows 10 to 12 and columns 10 to 14 are 3 x 5 = 15 cells.
    void block(int32_t row0, int32_t row1, int32_t col0, int32_t col1, const std::function<void(size_t)>& set) {
        for (int32_t r = row0; r <= row1; ++r) {
            for (int32_t c = col0; c <= col1; ++c) set(at(r, c));
        }
    }
    // Must run after the last change to the flags, since the sums are not kept up to date by the
    // setters. The special-area scan returns no regions without them; the white-connection tests
    // do without.
    void prefixes() { buildRowPrefixSums(s); }
};

// Union-find over the cells set in `mask`, joining cells up to `reach` rows and columns apart in grid index
// space (1: the 8 neighbours); components in the order of their lowest cell, each as its ascending cell list.
std::vector<std::vector<size_t>> referenceComponents(const ActiveRegionSession& s, const std::vector<uint8_t>& mask,
                                                     int32_t reach = 1) {
    const int32_t cols = s.gridColumns, rows = s.gridRows;
    std::vector<size_t> parent(mask.size());
    std::iota(parent.begin(), parent.end(), size_t{0});
    // Returns the root of a cell and hangs the cells on the way directly below it, which keeps
    // later lookups short.
    std::function<size_t(size_t)> find = [&](size_t x) { return parent[x] == x ? x : parent[x] = find(parent[x]); };
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            const size_t i = static_cast<size_t>(r * cols + c);
            if (!mask[i]) continue;
            // The window holds the cell itself and looks both ways, so a pair is joined twice,
            // which changes nothing. Reach 2 gives a 5 x 5 window and bridges a gap of one cell.
            for (int32_t dr = -reach; dr <= reach; ++dr) {
                for (int32_t dc = -reach; dc <= reach; ++dc) {
                    const int32_t nr = r + dr, nc = c + dc;
                    // Checked on row and column and not on the index: column -1 would otherwise
                    // name the last cell of the row above.
                    if (nr < 0 || nr >= rows || nc < 0 || nc >= cols) continue;
                    const size_t n = static_cast<size_t>(nr * cols + nc);
                    if (mask[n]) parent[find(n)] = find(i);
                }
            }
        }
    }
    std::vector<std::vector<size_t>> out;
    // A root can be any cell of its component, so components are numbered when the ascending walk
    // first meets them. That yields the order by lowest cell and sorted cell lists, which the
    // tests compare with the scans' own order.
    std::vector<long> slot(mask.size(), -1);
    for (size_t i = 0; i < mask.size(); ++i) {
        if (!mask[i]) continue;
        const size_t root = find(i);
        if (slot[root] < 0) {
            slot[root] = static_cast<long>(out.size());
            out.emplace_back();
        }
        out[static_cast<size_t>(slot[root])].push_back(i);
    }
    return out;
}

const NormalizedBox kWhole{0, 0, 1, 1};

// ---- hand-colour scan --------------------------------------------------------------------------------------

GridComponent component(int32_t minRow, int32_t maxRow, int32_t minColumn, int32_t maxColumn, int32_t cells = 10) {
    // Builds a group on a grid of 10-pixel cells, with right and bottom exclusive: rows 0 to 5 and
    // columns 0 to 3 give the box (0, 0, 40, 60). The cell count is free and needn't match the
    // area.
    GridComponent g;
    g.box = {minColumn * 10, minRow * 10, maxColumn * 10 + 10, maxRow * 10 + 10};
    g.minRow = minRow;
    g.maxRow = maxRow;
    g.minColumn = minColumn;
    g.maxColumn = maxColumn;
    g.cells = cells;
    return g;
}

TEST(HandColorScan, MergeExamples) {
    // In the first case columns 3 and 6 leave 6 - 3 - 1 = 2 columns between the groups and rows 2
    // to 5 are shared, so both limits are just met. The next two cases miss one limit by one. With
    // a minimum of 0, groups three rows apart still merge: there is no limit on the distance
    // between rows.
    struct Case {
        const char* what;
        std::vector<GridComponent> groups;
        int32_t maxGap, minShared;
        size_t merged;
        // clang-format off
    } cases[] = {
        {"4 shared rows, 2 columns between", {component(0, 5, 0, 3), component(2, 9, 6, 8)}, 2, 4, 1},
        {"3 columns between", {component(0, 5, 0, 3), component(2, 9, 7, 8)}, 2, 4, 2},
        {"3 shared rows", {component(0, 5, 0, 3), component(3, 9, 6, 8)}, 2, 4, 2},
        {"no shared row, minimum 0", {component(0, 1, 0, 3), component(5, 9, 4, 8)}, 2, 0, 1},
        {"no shared row, minimum 1", {component(0, 1, 0, 3), component(5, 9, 4, 8)}, 2, 1, 2},
        // The first and the third meet only once the second has joined the first.
        {"chain", {component(0, 3, 0, 1), component(0, 9, 3, 4), component(6, 9, 0, 1)}, 1, 4, 1},
        {"single", {component(0, 3, 0, 1)}, 2, 4, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = mergeGridComponents(c.groups, c.maxGap, c.minShared);
        ASSERT_EQ(out.size(), c.merged);
        // Each input brings 10 cells, so the sum shows that merging neither loses a group nor
        // counts one twice.
        int32_t cells = 0;
        for (const GridComponent& g : out) cells += g.cells;
        EXPECT_EQ(cells, 10 * static_cast<int32_t>(c.groups.size()));
    }
    const auto two = mergeGridComponents({component(0, 5, 0, 3), component(2, 9, 6, 8)}, 2, 4);
    // Columns 0 to 8 and rows 0 to 9 together, at 10 pixels a cell, end at 90 and 100.
    EXPECT_EQ(two[0].box, (PixelRect{0, 0, 90, 100}));
    EXPECT_EQ(two[0].minRow, 0);
    EXPECT_EQ(two[0].maxRow, 9);
    EXPECT_EQ(two[0].maxColumn, 8);
    // Neighbouring columns have gap 0, and the order of the arguments doesn't matter: 7 - 3 - 1 =
    // 3 with the right group first.
    EXPECT_EQ(columnGap(component(0, 1, 0, 3), component(0, 1, 4, 5)), 0);
    EXPECT_EQ(columnGap(component(0, 1, 7, 9), component(0, 1, 0, 3)), 3);
    // Rows 1 and 5 would give 1 - 5 + 1 = -3; the overlap stops at 0.
    EXPECT_EQ(rowOverlap(component(0, 1, 0, 3), component(5, 6, 0, 3)), 0);
}

TEST(HandColorScan, PartnerAndVerdict) {
    HandColorScanParams defaults;
    // In the first case the group covers rows 1 to 11 and the white rows 3 to 9: 7 rows are
    // shared, 2 stick out above and 2 below, and columns 2 and 4 leave a gap of 1. A refused group
    // keeps the measures of its partner, while a group without partner reports zeros.
    struct Case {
        const char* what;
        GridComponent group;
        std::vector<GridComponent> whites;
        std::function<void(HandColorScanParams&)> tune;
        bool accepted;
        const char* reason;
        int32_t gap, adjacency, above, below;
        // For the smallest gap, the first white is 9 - 6 - 1 = 2 columns away and the second 4 - 2
        // - 1 = 1, so index 1 wins although it comes later.
        int partner;  // index into whites, -1 none
        // clang-format off
    } cases[] = {
        {"accepted, overflow 2 and 2", component(1, 11, 0, 2), {component(3, 9, 4, 5)}, nullptr, true, "", 1, 7, 2, 2, 0},
        {"overflow 3 and 3", component(0, 12, 0, 2), {component(3, 9, 4, 5)}, nullptr, false, "vertical_overflow", 1, 7,
         3, 3, 0},
        {"overflow allowed", component(0, 12, 0, 2), {component(3, 9, 4, 5)},
         [](HandColorScanParams& p) { p.allowVerticalOverflow = true; }, true, "", 1, 7, 3, 3, 0},
        {"5 cells with a perfect partner", component(3, 9, 0, 2, 5), {component(3, 9, 3, 5)}, nullptr, false,
         "below_min_hit_points", 0, 7, 0, 0, 0},
        {"3 shared rows", component(0, 5, 0, 2), {component(3, 9, 3, 5)}, nullptr, false, "insufficient_adjacency", 0,
         3, 3, 0, 0},
        {"white sharing no row", component(0, 5, 0, 2), {component(6, 9, 3, 5)}, nullptr, false, "no_adjacent_white", 0,
         0, 0, 0, -1},
        {"white too far", component(0, 5, 0, 2), {component(0, 5, 6, 8)}, nullptr, false, "no_adjacent_white", 0, 0, 0,
         0, -1},
        {"negative maxWhiteGap", component(0, 5, 0, 2), {component(0, 5, 1, 8)},
         [](HandColorScanParams& p) { p.maxWhiteGap = -1; }, false, "no_adjacent_white", 0, 0, 0, 0, -1},
        {"smallest gap wins", component(0, 5, 4, 6), {component(0, 1, 9, 9), component(0, 5, 0, 2)}, nullptr, true, "",
         1, 6, 0, 0, 1},
        {"equal gaps: the first", component(0, 5, 4, 6), {component(0, 5, 0, 2), component(0, 5, 8, 9)}, nullptr, true,
         "", 1, 6, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case, so that one case's change doesn't reach the next.
        HandColorScanParams p = defaults;
        // A nullptr in the table becomes an empty std::function, which must not be called.
        if (c.tune) c.tune(p);
        const HandColorComponentRecord r = judgeHandColorGroup(c.group, c.whites, p, "skin");
        EXPECT_EQ(r.accepted, c.accepted);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.whiteGap, c.gap);
        EXPECT_EQ(r.adjacency, c.adjacency);
        EXPECT_EQ(r.overflowAbove, c.above);
        EXPECT_EQ(r.overflowBelow, c.below);
        // Size and box come from the group itself, whether it is accepted or not.
        EXPECT_EQ(r.hitPoints, c.group.cells);
        EXPECT_EQ(r.box, c.group.box);
        if (c.partner < 0) {
            // Without a partner the partner box stays at its default and the union shrinks to the
            // group's own box.
            EXPECT_EQ(r.partnerBox, PixelRect{});
            EXPECT_EQ(r.unionBox, c.group.box);
        } else {
            const PixelRect& w = c.whites[static_cast<size_t>(c.partner)].box;
            EXPECT_EQ(r.partnerBox, w);
            EXPECT_EQ(r.unionBox,
                      (PixelRect{std::min(w.left, c.group.box.left), std::min(w.top, c.group.box.top),
                                 std::max(w.right, c.group.box.right), std::max(w.bottom, c.group.box.bottom)}));
        }
    }
}

TEST(HandColorScan, WholeScans) {
    // A 100 x 50 frame of 10 x 5 cells of 10 pixels; cell (0, 0) samples (5, 5), cell (0, 9) samples (95, 5).
    Cells g(100, 50, 10);
    // The numbers below rest on this layout, so the test stops here if the grid comes out
    // differently.
    ASSERT_EQ(g.s.gridColumns, 10);
    ASSERT_EQ(g.s.cellX[g.at(0, 0)], 5);
    g.colour(g.at(0, 0), 230, 10, 10);
    g.colour(g.at(0, 9), 230, 10, 10);
    // This cell and the next get a white colour but no cellWhite flag. That they are left out
    // later shows that the scan decides by the stored colour.
    g.colour(g.at(2, 4), 255, 255, 255);  // white, and also inside the loose rule below
    g.colour(g.at(4, 4), 181, 181, 181);
    g.colour(g.at(4, 6), 200, 231, 215);  // spread 31: not white
    ColorRule anything;
    anything.c0Max = anything.c1Max = anything.c2Max = 255;
    // With -1 in these three fields the rule takes black, red and the tinted cell alike, as the
    // count of 48 below shows.
    anything.maxSpread = anything.dominantChannel = anything.minDominance = -1;

    HandColorScanParams p;
    p.box = kWhole;
    p.rules = {channelRule(0), anything, channelRule(0)};
    // There are fewer names than rules; the third rule has none and is reported under its index,
    // as "rule_2".
    p.ruleNames = {"red", ""};
    const HandColorScanResult r = detectHandColorCandidates(g.s, 7, -5, p);
    EXPECT_EQ(r.frameWidth, 100);
    EXPECT_EQ(r.frameRef, 7);
    EXPECT_EQ(r.timeMs, -5);
    EXPECT_EQ(r.ruleCount, 3);
    // All 10 x 5 cells are candidates; white cells leave later, when the rules are applied.
    EXPECT_EQ(r.candidateCellCount, 50);
    EXPECT_EQ(r.matchedRuleCount, 3);
    // red: two specks; anything: every non-white cell, one group; red again.
    EXPECT_EQ(r.rawComponentCount, 5);
    // The red specks are 9 - 0 - 1 = 8 columns apart, so they stay two groups.
    EXPECT_EQ(r.mergedComponentCount, 5);
    ASSERT_EQ(r.components.size(), 5u);
    EXPECT_EQ(r.components[0].ruleName, "red");
    // The box reaches half a cell around the sample plus one for the exclusive end: 5 - 5 = 0 and
    // 5 + 5 + 1 = 11.
    EXPECT_EQ(r.components[0].box, (PixelRect{0, 0, 11, 11}));
    // 95 + 5 + 1 = 101 is cut at the frame width.
    EXPECT_EQ(r.components[1].box.right, 100);
    EXPECT_EQ(r.components[2].ruleName, "rule_1");
    EXPECT_EQ(r.components[2].hitPoints, 48);  // the two white cells stay out
    EXPECT_EQ(r.components[4].ruleName, "rule_2");
    EXPECT_GE(r.elapsedMs, 0);

    // Inputs that leave nothing to search. The rule count is still reported, while everything
    // found stays empty.
    struct Gate {
        const char* what;
        std::function<void(HandColorScanParams&, Cells&)> change;
        int32_t ruleCount, candidates;
    } gates[] = {
        {"all-zero box", [](HandColorScanParams& q, Cells&) { q.box = {}; }, 3, 0},
        {"no rules", [](HandColorScanParams& q, Cells&) { q.rules.clear(); }, 0, 0},
        {"only excluded cells",
         [](HandColorScanParams& q, Cells& c) {
             // The box covers 20 x 20 pixels, which is the four cells of rows 0 and 1 and columns
             // 0 and 1. All are excluded, so none counts as a candidate.
             q.box = {0, 0, 0.2, 0.4};
             c.block(0, 1, 0, 1, [&](size_t i) { c.s.cellExcluded[i] = 1; });
         },
         3, 0},
        {"reset session", [](HandColorScanParams&, Cells& c) { resetSession(c.s); }, 3, 0},
    };
    for (const Gate& gate : gates) {
        SCOPED_TRACE(gate.what);
        // Gates change the session as well as the parameters, so each works on its own copy.
        Cells copy = g;
        HandColorScanParams q = p;
        gate.change(q, copy);
        const HandColorScanResult out = detectHandColorCandidates(copy.s, 1, 2, q);
        EXPECT_EQ(out.ruleCount, gate.ruleCount);
        EXPECT_EQ(out.candidateCellCount, gate.candidates);
        EXPECT_TRUE(out.components.empty());
        EXPECT_EQ(out.matchedRuleCount + out.rawComponentCount + out.mergedComponentCount, 0);
    }
    EXPECT_EQ(handColorScanId(42), "hand-color-42");
    EXPECT_EQ(handColorScanId(-5), "hand-color--5");
    // The smallest 64-bit value has no positive counterpart, so text built by negating the number
    // would go wrong here.
    EXPECT_EQ(handColorScanId(LLONG_MIN), "hand-color--9223372036854775808");
}

// ---- special-area regions ----------------------------------------------------------------------------------

TEST(SpecialAreaScan, KindsSelectPrefixStateAndMode) {
    // The two kinds act separately. The area kind "dealer_hand" shortens the prefix and turns on
    // hand mode; the region kind "hand_active_region_1fps" turns on hand mode and changes the
    // state. Both are compared exactly: another case or a trailing space makes them ordinary text.
    struct Case {
        const char* area;
        const char* regions;
        const char* prefix;
        const char* state;
        bool hand;
        // clang-format off
    } cases[] = {
        {"dealer_hand", "normal", "hand", "special_area_observed", true},
        {"table", "hand_active_region_1fps", "table", "hand_observed", true},
        {"dealer_hand", "hand_active_region_1fps", "hand", "hand_observed", true},
        {"Dealer_hand", "x", "Dealer_hand", "special_area_observed", false},
        {"dealer_hand ", "Hand_active_region_1fps", "dealer_hand ", "special_area_observed", false},
        {"", "", "", "special_area_observed", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        const SpecialAreaLabels l = specialAreaLabels(c.area, c.regions);
        EXPECT_EQ(l.idPrefix, c.prefix);
        EXPECT_EQ(l.state, c.state);
        EXPECT_EQ(l.handMode, c.hand);
    }
    EXPECT_EQ(specialAreaIdText("dealer_hand", 12), "hand-12");
    EXPECT_EQ(specialAreaIdText("zone", -3), "zone--3");
    EXPECT_EQ(specialAreaIdText("", 4), "-4");
    EXPECT_EQ(specialAreaIdText("z", LLONG_MIN), "z--9223372036854775808");
}

TEST(SpecialAreaScan, GroupsAreaOverlapAndSpecialFilter) {
    // 200 x 100 pixels, 100 x 50 cells of 2 pixels: even rows sample x = 2c + 1, odd rows 2c + 2; y = 2r + 1.
    Cells g(200, 100, 100);
    // Cell (0, 0) samples (1, 1) and cell (1, 1) samples (4, 3), since odd rows are shifted by one
    // pixel.
    g.white(g.at(0, 0));
    g.white(g.at(1, 1));                                     // diagonal: one group with (0, 0)
    g.block(10, 12, 10, 14, [&](size_t i) { g.white(i); });  // samples x 21..30, y 21..25
    g.s.cellLightGrey[g.at(20, 50)] = 1;                     // light grey only
    // These four cells are white and special, which makes this the one group that passes a minimum
    // of 3 special cells further down.
    g.block(30, 31, 80, 81, [&](size_t i) {
        g.white(i);
        g.s.cellSpecial[i] = 1;
    });
    g.s.cellSpecial[g.at(10, 10)] = 1;
    g.s.cellSpecial[g.at(11, 11)] = 1;
    g.s.cellSpecial[g.at(11, 9)] = 1;  // sample (20, 23): inside the block's box, outside its samples' tight box
    // Switches the special filter off, so that groups with too few special cells are reported as
    // well.
    g.s.lastSpecialEnabled = false;
    // Classified cells but no prefix tables yet, as an update leaves them that fails between the two.
    EXPECT_TRUE(detectSpecialAreaRegions(g.s, 5, 99, kWhole, "zone", "normal").regions.empty());
    g.prefixes();

    // Holds g by reference, so later changes to the session's settings take effect in the next
    // call.
    auto run = [&](NormalizedBox area, const char* kind, const char* regionKind) {
        return detectSpecialAreaRegions(g.s, 5, 99, area, kind, regionKind);
    };
    PreprocessFrameResult all = run(kWhole, "zone", "normal");
    ASSERT_EQ(all.regions.size(), 3u);
    EXPECT_EQ(all.regions[0].id, "zone-5-0");
    EXPECT_EQ(all.regions[0].nonExcludedCells, 2);
    // The samples span x 1 to 4 and y 1 to 3. Half a cell is 1 pixel, and the exclusive ends add
    // one more: 0 to 4 + 1 + 1 = 6 and 0 to 3 + 1 + 1 = 5.
    EXPECT_EQ(all.regions[0].box, (PixelRect{0, 0, 6, 5}));  // samples (1, 1) and (4, 3)
    EXPECT_EQ(all.regions[1].nonExcludedCells, 15);
    // Two of the three special cells set near the block count; the one at x 20 lies left of the
    // block's first sample at 21.
    EXPECT_EQ(all.regions[1].specialCells, 2);
    EXPECT_GT(all.regions[1].score, 0);
    EXPECT_LE(all.regions[1].score, 1);
    EXPECT_EQ(all.regions[2].id, "zone-5-2");
    EXPECT_EQ(all.regions[0].state, "special_area_observed");
    // Scans stand alone and don't follow regions over time, so a region has one hit and no parent.
    EXPECT_EQ(all.regions[0].hits, 1);
    EXPECT_TRUE(all.regions[0].parentId.empty());
    EXPECT_EQ(all.stats.regionCount, 3);
    EXPECT_EQ(all.stats.candidateCount, 3);
    // The first group has no special cell, the second 2 and the third 4.
    EXPECT_EQ(all.stats.specialCellSum, 2 + 4);
    EXPECT_EQ(all.stats.specialCellMax, 4);
    EXPECT_EQ(all.stats.cellCount, 5000);
    EXPECT_EQ(all.width, 200);
    EXPECT_EQ(all.timeMs, 99);

    EXPECT_EQ(run(kWhole, "dealer_hand", "normal").regions.size(), 4u);  // the light-grey cell joins in hand mode

    // The block's box: half a cell (1 pixel) beyond its samples, one more on the right and at the bottom.
    const PixelRect blockBox{20, 20, 32, 27};
    ASSERT_EQ(all.regions[1].box, blockBox);
    // The area is compared with a region's box and not with its samples. Pixels 10 to 21 take in
    // just column 20 of the block, where no sample lies, and the block is still returned.
    struct AreaCase {
        const char* what;
        NormalizedBox area;
        size_t regions;
    } areas[] = {
        {"ends at the group's left edge", {0.05, 0, 0.05, 1}, 0},     // 10..20
        {"one pixel into the group", {0.05, 0, 0.055, 1}, 1},         // 10..21
        {"starts at the group's right edge", {0.16, 0, 0.1, 1}, 0},   // 32..52
        {"zero width off the pixel grid", {0.1025, 0.1, 0, 0.2}, 1},  // x 20.5: one pixel, 20..21
        {"empty", {}, 0},
    };
    for (const AreaCase& c : areas) {
        SCOPED_TRACE(c.what);
        PreprocessFrameResult out = run(c.area, "zone", "normal");
        EXPECT_EQ(out.regions.size(), c.regions);
        for (const RegionRecord& r : out.regions) {
            EXPECT_EQ(r.box, blockBox);  // the whole extent, not cut to the area
        }
        // The grid is reported even when no region meets the area.
        EXPECT_EQ(out.stats.gridColumns, 100);
    }

    // With the filter on and 3 special cells required, the 2-special block drops and the next group moves up.
    g.s.lastSpecialEnabled = true;
    g.s.lastFilterSpecialAreas = true;
    g.s.lastMinSpecialCells = 3;
    // The groups hold 0, 2 and 4 special cells, so only the last passes. Ids are given after
    // filtering, which is why it becomes number 0.
    PreprocessFrameResult filtered = run(kWhole, "zone", "normal");
    ASSERT_EQ(filtered.regions.size(), 1u);
    EXPECT_EQ(filtered.regions[0].id, "zone-5-0");
    EXPECT_EQ(filtered.regions[0].specialCells, 4);
    // The filter needs its flag and a minimum above 0 to drop these groups; either one alone keeps
    // all three.
    g.s.lastMinSpecialCells = 0;
    EXPECT_EQ(run(kWhole, "zone", "normal").regions.size(), 3u);
    g.s.lastMinSpecialCells = 3;
    g.s.lastFilterSpecialAreas = false;
    EXPECT_EQ(run(kWhole, "zone", "normal").regions.size(), 3u);

    resetSession(g.s);
    PreprocessFrameResult none = run(kWhole, "zone", "normal");
    // After a reset the scan returns an empty frame of size 0 and doesn't fail.
    EXPECT_TRUE(none.regions.empty());
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.stats.cellCount, 0);
}

// ---- white-component connections ---------------------------------------------------------------------------

NormalizedBox pixels(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Boxes over the 200 x 100 frame of the tests.
    return {left / 200.0, top / 100.0, (right - left) / 200.0, (bottom - top) / 100.0};
}

TEST(WhiteConnections, NamesIdsAndOrder) {
    Cells g(200, 100, 100);
    // Area A: a bar along row 5 from column 2 to 60; area B: rows 20..22 at columns 10..12; area C: one cell
    // at row 40, column 90, outside the search box.
    g.block(5, 5, 2, 60, [&](size_t i) { g.white(i); });
    // Samples x 21 to 26 and y 41 to 45, inside the box (18, 38, 30, 50) that several cases use.
    g.block(20, 22, 10, 12, [&](size_t i) { g.white(i); });
    g.white(g.at(40, 90));
    g.white(g.at(41, 91));  // diagonal neighbour
    const NormalizedBox search = pixels(0, 0, 60, 100);

    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<NormalizedBox> boxes;
        // One list of names per reported area, in the order of the areas. A name appears once per
        // box reached, so two boxes with the same name give it twice; a name without a box is
        // ignored.
        std::vector<std::vector<std::string>> expected;
        // clang-format off
    } cases[] = {
        {"a bar out of the search box reaches a far box",
         {"far"}, {pixels(100, 0, 130, 20)}, {{"far"}}},
        {"boxes 2 and 0 come in box order",
         {"n0", "n1", "n2"}, {pixels(0, 0, 10, 20), pixels(150, 50, 200, 100), pixels(110, 0, 120, 20)},
         {{"n0", "n2"}}},
        {"three names, two boxes", {"a", "b", "c"}, {pixels(0, 0, 10, 20), pixels(18, 38, 30, 50)}, {{"a"}, {"b"}}},
        {"same name twice", {"x", "x"}, {pixels(0, 0, 10, 20), pixels(100, 0, 130, 20)}, {{"x", "x"}}},
        {"an empty name", {""}, {pixels(18, 38, 30, 50)}, {{""}}},
        {"outside the frame or zero width", {"o", "z"}, {{1.5, 0, 0.2, 1}, {0.1, 0, 0, 1}}, {}},
        {"touched only outside the search box", {"c"}, {pixels(170, 70, 200, 100)}, {}},
        {"areas reaching nothing take no number",
         {"b"}, {pixels(18, 38, 30, 50)}, {{"b"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WhiteConnectionResult r = detectWhiteComponentConnections(g.s, -7, search, c.names, c.boxes);
        ASSERT_EQ(r.entries.size(), c.expected.size());
        for (size_t i = 0; i < r.entries.size(); ++i) {
            // Numbers must run without holes. In the last case the bar is found first but reaches
            // no box, so the block still gets 0. The negative frame number -7 causes the double
            // hyphen.
            EXPECT_EQ(r.entries[i].id, "white-component--7-" + std::to_string(i));
            EXPECT_EQ(r.entries[i].names, c.expected[i]);
        }
    }
    // The diagonal pair is one area: seeded at (181, 81), it reaches a box around its partner at (184, 83).
    const WhiteConnectionResult diag =
        detectWhiteComponentConnections(g.s, 3, kWhole, {"c"}, {pixels(183, 82, 186, 85)});
    ASSERT_EQ(diag.entries.size(), 1u);
    EXPECT_EQ(diag.entries[0].id, "white-component-3-0");
    EXPECT_EQ(detectWhiteComponentConnections(g.s, LLONG_MIN, kWhole, {"c"}, {pixels(183, 82, 186, 85)}).entries[0].id,
              "white-component--9223372036854775808-0");
    // An empty search box, no names, or a reset session give no entries.
    EXPECT_TRUE(detectWhiteComponentConnections(g.s, 3, {}, {"c"}, {kWhole}).entries.empty());
    EXPECT_TRUE(detectWhiteComponentConnections(g.s, 3, kWhole, {}, {kWhole}).entries.empty());
    resetSession(g.s);
    EXPECT_TRUE(detectWhiteComponentConnections(g.s, 3, kWhole, {"c"}, {kWhole}).entries.empty());
}

// Areas are found run by run and reported at their first cell inside the search box; on random masks and
// search boxes they must come in the order, and reach the boxes, that a plain flood fill from every white cell
// of the search box in cell order gives.
TEST(WhiteConnections, PartOfTheFrameAgreesWithAPlainSearch) {
    std::mt19937 rng(23);
    for (int trial = 0; trial < 30; ++trial) {
        // The grid grows from 60 to 89 cells, so rows and samples fall differently against the
        // fixed boxes.
        Cells g(200, 100, 60 + trial);
        for (size_t i = 0; i < g.count(); ++i)
            if (rng() % 3 == 0) g.white(i);
        const NormalizedBox searchBox =
            pixels(int32_t(rng() % 100), int32_t(rng() % 50), 100 + int32_t(rng() % 100), 50 + int32_t(rng() % 50));
        // The boxes lie partly outside most search boxes: an area found inside may reach them
        // beyond its edge.
        const std::vector<NormalizedBox> boxes = {pixels(0, 0, 60, 40), pixels(140, 0, 200, 50),
                                                  pixels(50, 60, 120, 100)};
        // The rectangles as the scan sees them.
        const PixelRect search = normalizedBoxToRect(searchBox, 200, 100);
        const std::vector<PixelRect> targets = normalizedBoxesToRects(boxes, 200, 100);
        auto inside = [&](const PixelRect& r, size_t cell) {
            return g.s.cellX[cell] >= r.left && g.s.cellX[cell] < r.right && g.s.cellY[cell] >= r.top &&
                   g.s.cellY[cell] < r.bottom;
        };
        std::vector<std::pair<size_t, std::vector<std::string>>> want;
        for (const auto& group :
             plainEightNeighbourGroups(g.s, [&](size_t cell) { return g.s.cellWhite[cell] != 0; })) {
            // The lowest cell inside the search box, which can be later than the group's lowest
            // cell. SIZE_MAX means that the group has no cell there and is not to be reported.
            size_t seed = SIZE_MAX;
            for (size_t cell : group)
                if (inside(search, cell)) seed = std::min(seed, cell);
            if (seed == SIZE_MAX) continue;
            std::vector<std::string> names;
            for (size_t t = 0; t < targets.size(); ++t) {
                for (size_t cell : group) {
                    if (inside(targets[t], cell)) {
                        names.push_back("t" + std::to_string(t));
                        // One sample inside is enough, so a box is named once however many cells
                        // lie in it.
                        break;
                    }
                }
            }
            // Areas that reach no box are left out before counting, as the scan does.
            if (!names.empty()) want.emplace_back(seed, names);
        }
        // A cell belongs to one group, so the seeds differ and they alone decide the order.
        std::sort(want.begin(), want.end());
        const WhiteConnectionResult got = detectWhiteComponentConnections(g.s, 1, searchBox, {"t0", "t1", "t2"}, boxes);
        ASSERT_EQ(got.entries.size(), want.size()) << trial;
        for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(got.entries[k].names, want[k].second) << trial << " " << k;
    }
}

// ---- every search against union-find -----------------------------------------------------------------------

TEST(ScanSearches, AgreeWithUnionFindOnRandomMasks) {
    std::mt19937 rng(8);
    for (int trial = 0; trial < 40; ++trial) {
        Cells g(160 + trial, 90 + trial / 2, 40 + trial);
        // Rises from 0.2 to 0.98, from loose specks to an almost solid sheet, so that both the
        // white groups and their red complement go through sparse and dense shapes.
        const double density = 0.2 + 0.02 * trial;
        std::bernoulli_distribution on(density);
        std::vector<uint8_t> mask(g.count());
        for (size_t i = 0; i < g.count(); ++i) {
            mask[i] = on(rng) ? 1 : 0;
            if (mask[i]) {
                g.white(i);
            } else {
                // What isn't white becomes red, so one mask serves the white searches and its
                // complement the colour searches.
                g.colour(i, 230, 10, 10);
            }
        }
        // After the loop, because the sums must include every flag it sets.
        g.prefixes();
        g.s.lastSpecialEnabled = false;
        const auto expected = referenceComponents(g.s, mask);

        // Special areas: every group, in order of its lowest cell, with its cell count.
        const PreprocessFrameResult special = detectSpecialAreaRegions(g.s, 1, 1, kWhole, "a", "b");
        ASSERT_EQ(special.regions.size(), expected.size()) << trial;
        for (size_t k = 0; k < expected.size(); ++k) {
            // Equal counts in equal order pin each region to its reference group, since both sides
            // sort by lowest cell.
            ASSERT_EQ(special.regions[k].nonExcludedCells, static_cast<int32_t>(expected[k].size()));
        }

        // White connections: one named box per quadrant; each area lists the quadrants its samples lie in.
        const int32_t w = g.s.frameWidth, h = g.s.frameHeight;
        // The quadrants share their edges, and right and bottom are exclusive, so a sample lies in
        // exactly one of them even when the size is odd. Every area therefore reaches at least one
        // box, and none may be missing from the entries.
        const std::vector<PixelRect> quads = {
            {0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
        std::vector<NormalizedBox> boxes;
        for (const PixelRect& q : quads) {
            boxes.push_back(
                {double(q.left) / w, double(q.top) / h, double(q.right - q.left) / w, double(q.bottom - q.top) / h});
        }
        const WhiteConnectionResult white =
            detectWhiteComponentConnections(g.s, 1, kWhole, {"q0", "q1", "q2", "q3"}, boxes);
        ASSERT_EQ(white.entries.size(), expected.size()) << trial;
        for (size_t k = 0; k < expected.size(); ++k) {
            std::vector<std::string> names;
            for (size_t q = 0; q < quads.size(); ++q) {
                for (size_t cell : expected[k]) {
                    if (g.s.cellX[cell] >= quads[q].left && g.s.cellX[cell] < quads[q].right &&
                        g.s.cellY[cell] >= quads[q].top && g.s.cellY[cell] < quads[q].bottom) {
                        names.push_back("q" + std::to_string(q));
                        break;
                    }
                }
            }
            ASSERT_EQ(white.entries[k].names, names) << trial << " " << k;
        }

        // Hand colour: the red cells are the complement; without merging, each raw group is one record.
        std::vector<uint8_t> red(mask.size());
        for (size_t i = 0; i < mask.size(); ++i) red[i] = mask[i] ? 0 : 1;
        const auto redGroups = referenceComponents(g.s, red);
        HandColorScanParams p;
        p.box = kWhole;
        p.rules = {channelRule(0)};
        // No two groups can share this many rows, so merging is off and the records are the raw
        // groups.
        p.mergeMinSharedRows = INT_MAX;
        const HandColorScanResult hand = detectHandColorCandidates(g.s, 1, 1, p);
        ASSERT_EQ(hand.components.size(), redGroups.size()) << trial;
        for (size_t k = 0; k < redGroups.size(); ++k) {
            ASSERT_EQ(hand.components[k].hitPoints, static_cast<int32_t>(redGroups[k].size()));
        }

        // Ring colour components join cells up to two rows and columns apart.
        const auto ringGroups = referenceComponents(g.s, red, 2);
        std::vector<RingMatchRecord> matches;
        std::vector<RingDiagnosticRecord> diagnostics;
        scanNegativeUiRings(g.s, {{"red", channelRule(0)}}, matches, diagnostics);
        ASSERT_EQ(diagnostics.size(), 1u);
        // Stays 0 when no cell is red, which is then the size expected of the scan.
        size_t largest = 0;
        for (const auto& group : ringGroups) largest = std::max(largest, group.size());
        ASSERT_EQ(diagnostics[0].componentCount, static_cast<int32_t>(ringGroups.size())) << trial;
        ASSERT_EQ(diagnostics[0].largestComponentSize, static_cast<int32_t>(largest)) << trial;
    }
}

// ---- the scans leave the next update alone ----------------------------------------------------------------

void expectSameUpdate(const PreprocessFrameResult& a, const PreprocessFrameResult& b) {
    // Sizes come first because the loop reads both lists by index; a failure leaves this helper,
    // while the calling test goes on with its next step.
    ASSERT_EQ(a.regions.size(), b.regions.size());
    for (size_t i = 0; i < a.regions.size(); ++i) {
        EXPECT_EQ(a.regions[i].id, b.regions[i].id);
        EXPECT_EQ(a.regions[i].box, b.regions[i].box);
        EXPECT_EQ(a.regions[i].state, b.regions[i].state);
        EXPECT_EQ(a.regions[i].hits, b.regions[i].hits);
        // Compared exactly: both sessions run the same arithmetic on the same frames, so even a
        // last-digit difference would mean that a scan left something behind.
        EXPECT_EQ(a.regions[i].score, b.regions[i].score);
        EXPECT_EQ(a.regions[i].specialCells, b.regions[i].specialCells);
    }
    ASSERT_EQ(a.ringMatches.size(), b.ringMatches.size());
    for (size_t i = 0; i < a.ringMatches.size(); ++i) {
        EXPECT_EQ(a.ringMatches[i].box, b.ringMatches[i].box);
        EXPECT_EQ(a.ringMatches[i].matchId, b.ringMatches[i].matchId);
    }
    ASSERT_EQ(a.ringDiagnostics.size(), b.ringDiagnostics.size());
    for (size_t i = 0; i < a.ringDiagnostics.size(); ++i) {
        EXPECT_EQ(a.ringDiagnostics[i].reason, b.ringDiagnostics[i].reason);
        EXPECT_EQ(a.ringDiagnostics[i].colorPointCount, b.ringDiagnostics[i].colorPointCount);
        EXPECT_EQ(a.ringDiagnostics[i].radius, b.ringDiagnostics[i].radius);
    }
    EXPECT_EQ(a.stats.candidateCount, b.stats.candidateCount);
    EXPECT_EQ(a.stats.regionCount, b.stats.regionCount);
    EXPECT_EQ(a.stats.specialCellSum, b.stats.specialCellSum);
    EXPECT_EQ(a.stats.staleCheckNeeded, b.stats.staleCheckNeeded);
}

TEST(ScanSearches, ScansBetweenUpdatesChangeNothingTheNextUpdateSees) {
    PreprocessUpdateConfig config;
    config.gridCells = 120;
    config.confirmHits = 1;
    config.specialEnabled = false;  // regions need no special cells
    config.staleAfterMs = 250;      // stale passes run, and they use the visit stamp too
    config.shortStaleAfterMs = 150;
    config.ringRules = {{"red", channelRule(0)}};
    // Both sessions get the same updates; the on-demand scans run on the second one alone.
    ActiveRegionSession plain;
    ActiveRegionSession scanned;
    // These three collect evidence that the run passed through the situations it is meant to
    // cover; without them the comparison could succeed on empty results.
    bool wrapped = false;
    size_t regions = 0;
    bool stale = false;
    for (int frame = 0; frame < 12; ++frame) {
        TestFrame f(240, 160, 20, 20, 20);
        // The first white block moves 4 pixels per frame and the second stands still, so the
        // updates have both changing and constant input to follow.
        f.white({20 + frame * 4, 30, 90 + frame * 4, 90});
        f.white({150, 100, 200, 150});
        f.fill({120, 10, 140, 40}, 230, 20, 20);
        // Frames are 100 ms apart, so 250 ms pass after three of them and the stale limits come
        // into play within the 12 frames.
        const int64_t t = 1000 + frame * 100;
        const PreprocessFrameResult a =
            updateSession(plain, f.data(), f.width, f.height, f.stride, frame, t, config, {});
        const PreprocessFrameResult b =
            updateSession(scanned, f.data(), f.width, f.height, f.stride, frame, t, config, {});
        SCOPED_TRACE(frame);
        expectSameUpdate(a, b);
        regions += a.regions.size();
        stale = stale || a.stats.staleCheckNeeded;

        if (frame == 3) {
            // Set after both updates of frame 3 were compared, so the scans of this turn carry the
            // stamp over the wrap and the updates of the following frames have to work with
            // restarted stamps.
            scanned.visitStamp = -2;  // two searches from the wrap
        }
        HandColorScanParams p;
        p.box = kWhole;
        p.rules = {channelRule(0)};
        // The results are dropped; what matters is the state left in the session. The two
        // special-area calls cover hand mode and the plain mode, with the white search between
        // them.
        detectHandColorCandidates(scanned, frame, t, p);
        detectSpecialAreaRegions(scanned, frame, t, kWhole, "dealer_hand", "x");
        detectWhiteComponentConnections(scanned, frame, kWhole, {"all"}, {kWhole});
        detectSpecialAreaRegions(scanned, frame, t, kWhole, "zone", "x");
        // After frame 3 a small positive stamp shows that counting began again.
        wrapped = wrapped || (frame > 3 && scanned.visitStamp > 0 && scanned.visitStamp < 100);
    }
    EXPECT_TRUE(wrapped);
    EXPECT_GT(regions, 0u);
    EXPECT_TRUE(stale);
}

}  // namespace
}  // namespace tableseer
