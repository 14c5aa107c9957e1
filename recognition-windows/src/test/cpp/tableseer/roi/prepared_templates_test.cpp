// Prepared templates: mean and norm, the tile cut with its sorted partial sums, and the choice by height.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tableseer/roi/prepared_templates.h"

namespace tableseer {
namespace {

// A constant value makes the expected sums easy to work out by hand.
RawGlyphTemplate filled(int w, int h, float v) { return RawGlyphTemplate{w, h, std::vector<float>(size_t(w) * h, v)}; }

TEST(PreparedTemplates, TileCutOfA19By24Template) {
    const auto prepared = prepareGlyphTemplates({filled(19, 24, 0.5f)});
    ASSERT_EQ(prepared.size(), 1u);
    const auto& tiles = prepared[0].tiles;
    ASSERT_EQ(tiles.size(), 9u);
    const int xs[] = {0, 8, 16}, ws[] = {8, 8, 3};
    // Tiles come row by row: i = 5 is column 2 of row 1, so x = 16, y = 8 and w = 3.
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].x, xs[i % 3]);
        EXPECT_EQ(tiles[i].w, ws[i % 3]);
        EXPECT_EQ(tiles[i].y, int(i / 3) * 8);
        EXPECT_EQ(tiles[i].h, 8);
        // One more entry than pixels, because entry 0 is the sum of no values: 65 for a full tile,
        // 25 for one 3 wide.
        EXPECT_EQ(tiles[i].cumTopSums.size(), size_t(tiles[i].w * tiles[i].h) + 1);
    }
    EXPECT_DOUBLE_EQ(prepared[0].mean, 0.5);
    EXPECT_DOUBLE_EQ(prepared[0].norm, 0.0);  // a constant template has no deviation
}

TEST(PreparedTemplates, ZeroTilesAreDroppedAndASinglePositiveValueKeepsItsTile) {
    RawGlyphTemplate t = filled(16, 16, 0.0f);
    t.values[9 * 16 + 12] = 0.25f;  // in the tile at (8, 8)
    const auto prepared = prepareGlyphTemplates({t});
    // Must stop here on failure, as the next line indexes the first tile.
    ASSERT_EQ(prepared[0].tiles.size(), 1u);
    const TemplateTile& tile = prepared[0].tiles[0];
    EXPECT_EQ(tile.x, 8);
    EXPECT_EQ(tile.y, 8);
    EXPECT_FLOAT_EQ(tile.maxValue, 0.25f);
    EXPECT_DOUBLE_EQ(tile.cumTopSums[0], 0.0);
    // The sums take the largest values first, so entry 1 already holds the single positive value
    // and the zeros after it add nothing. No choice of k pixels in the tile can sum to more than
    // entry k.
    EXPECT_DOUBLE_EQ(tile.cumTopSums[1], 0.25);
    EXPECT_DOUBLE_EQ(tile.cumTopSums.back(), 0.25);
}

TEST(PreparedTemplates, BuiltInTableStatisticsAndPartialSums) {
    const auto& table = preparedGlyphTemplates();
    const int heights[] = {24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 72, 80, 88, 96};
    // An assertion, since the loop indexes the 15 expected heights by table position.
    ASSERT_EQ(table.size(), 15u);
    for (size_t i = 0; i < table.size(); ++i) {
        const GlyphTemplate& t = table[i];
        SCOPED_TRACE(t.height);
        EXPECT_EQ(t.height, heights[i]);
        double sum = 0, sq = 0;
        for (float v : t.values) sum += v, sq += double(v) * v;
        const double mean = sum / double(t.values.size());
        EXPECT_NEAR(t.mean, mean, 1e-12);
        // The sum of squared deviations equals the sum of squares minus mean times sum; the norm
        // is its root.
        EXPECT_NEAR(t.norm, std::sqrt(sq - mean * sum), 1e-9);
        for (const auto* tiles : {&t.tiles, &t.coarseTiles}) {  // 8 x 8, and the 16 x 16 that screen first
            double tileTotal = 0;
            for (const TemplateTile& tile : *tiles) {
                double direct = 0;
                for (int y = 0; y < tile.h; ++y)
                    for (int x = 0; x < tile.w; ++x) direct += t.values[size_t(tile.y + y) * t.width + tile.x + x];
                EXPECT_NEAR(tile.cumTopSums.back(), direct, 1e-9);
                // Each step adds one more template value, so the sums cannot fall as long as no
                // value is negative.
                for (size_t k = 1; k < tile.cumTopSums.size(); ++k)
                    ASSERT_GE(tile.cumTopSums[k], tile.cumTopSums[k - 1]);
                EXPECT_GT(tile.maxValue, 0.0f);
                tileTotal += direct;
            }
            EXPECT_NEAR(tileTotal, sum, 1e-9);  // the dropped tiles held nothing
        }
    }
}

TEST(PreparedTemplates, ChoiceByCandidateHeight) {
    // Expected heights go from nearest to farthest, the smaller first on a tie: for 40, both 36
    // and 44 are 4 away. The end cases fit a limit of 4/3 between the two heights: 24 / 18 and 128
    // / 96 just reach it, 17 and 129 find nothing, and 120 / 88 = 1.36 leaves only 96.
    struct Case {
        int h;
        std::vector<int> heights;
    } cases[] = {
        {40, {40, 36, 44}}, {26, {24, 28, 32}}, {30, {28, 32, 24}}, {50, {48, 52, 44}}, {100, {96, 88, 80}},
        {18, {24}},         {120, {96}},        {128, {96}},        {129, {}},          {17, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (const GlyphTemplate* t : selectTemplatesForHeight(c.h)) got.push_back(t->height);
        EXPECT_EQ(got, c.heights) << "h = " << c.h;
    }
}

TEST(PreparedTemplates, EqualHeightsKeepTableOrderAndTheChoiceStopsAtThree) {
    // Four templates at distance 2 of h = 10: heights 8, 8, 12, 12 in this table order.
    std::vector<RawGlyphTemplate> raw = {filled(6, 12, 0.5f), filled(5, 8, 0.5f), filled(7, 12, 0.5f),
                                         filled(4, 8, 0.5f)};
    // The widths are all different and serve as labels to tell templates of equal height apart.
    const auto table = prepareGlyphTemplates(raw);
    ASSERT_EQ(table[0].width, 5);  // stable sort by height
    ASSERT_EQ(table[1].width, 4);
    const auto chosen = selectTemplatesForHeight(table, 10);
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[0]->width, 5);
    EXPECT_EQ(chosen[1]->width, 4);
    // Of the two 12-high templates, width 6 stood before width 7 in the input, so it takes the
    // last place.
    EXPECT_EQ(chosen[2]->width, 6);
}

}  // namespace
}  // namespace tableseer
