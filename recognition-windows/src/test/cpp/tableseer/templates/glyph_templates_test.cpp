// What the template table promises of any master: sizes and order, the frame, empty borders, the master kept
// as entry 10, the resampling rules' identities and the reductions' mean.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tableseer/templates/glyph_templates.h"
#include "tableseer/templates/resample.h"

namespace tableseer {
namespace {

// The sum runs in double so that rounding over many float pixels stays far below the 1e-6
// tolerance used with it. The vector must not be empty, because the size is the divisor.
double meanOf(const std::vector<float>& v) {
    double s = 0;
    for (float f : v) s += f;
    return s / static_cast<double>(v.size());
}

// Copies the raw master array into a vector, so that tests can compare whole images with == and
// take their mean.
std::vector<float> master() {
    const float* m = glyph::masterValues();
    return std::vector<float>(m, m + glyph::kMasterWidth * glyph::kMasterHeight);
}

TEST(GlyphTemplates, FifteenEntriesInAscendingSizeWithTheGlyphsFrame) {
    const auto& table = builtinGlyphTemplates();
    const int widths[] = {19, 22, 26, 29, 32, 35, 38, 42, 45, 48, 51, 58, 64, 70, 77};
    ASSERT_EQ(table.size(), 15u);
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].height, glyph::kTemplateHeights[i]);
        EXPECT_EQ(table[i].width, widths[i]);
        // The width follows from the height by a fixed 0.8 ratio: the master's height of 60 gives
        // 48.
        EXPECT_EQ(table[i].width, std::lround(0.8 * table[i].height));
        EXPECT_EQ(table[i].values.size(), size_t(table[i].width) * table[i].height);
        if (i > 0) {
            EXPECT_GT(table[i].width, table[i - 1].width);
            EXPECT_GT(table[i].height, table[i - 1].height);
        }
    }
    // Compares addresses, not contents: a second call must hand back the same table, not an equal
    // copy.
    EXPECT_EQ(&builtinGlyphTemplates(), &table);
}

TEST(GlyphTemplates, BordersAreBackgroundAndValuesStayInRange) {
    // The next float above 1, so a weighted sum of full-intensity pixels may be one rounding step
    // too high but no more.
    const float top = 1.0f + std::ldexp(1.0f, -23);
    for (const RawGlyphTemplate& t : builtinGlyphTemplates()) {
        SCOPED_TRACE(t.height);
        // The starting values are the wrong way round on purpose: lo reaches 0 and hi passes 0.5
        // only if pixels of the template take them there.
        float lo = 1, hi = 0;
        for (int y = 0; y < t.height; ++y) {
            for (int x = 0; x < t.width; ++x) {
                const float v = t.values[size_t(y) * t.width + x];
                lo = std::min(lo, v), hi = std::max(hi, v);
                if (x == 0 || y == 0 || x == t.width - 1 || y == t.height - 1) {
                    ASSERT_EQ(v, 0.0f) << "at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(lo, 0.0f);
        EXPECT_LE(hi, top);
        EXPECT_GT(hi, 0.5f);
    }
}

TEST(GlyphTemplates, EntryTenIsTheMasterAndBothRulesGiveItBackAtItsOwnSize) {
    const std::vector<float> m = master();
    // Index 9 is the tenth entry, 48 x 60. The comparison is exact, so the master has to be stored
    // without passing through arithmetic that changes a bit.
    EXPECT_EQ(builtinGlyphTemplates()[9].values, m);
    std::vector<float> out(m.size());
    // At equal sizes each target pixel covers exactly one source pixel by area, and the bilinear
    // sample points fall on pixel centres, so neither rule may alter a value.
    glyph::reduceArea(m.data(), 48, 60, 48, 60, out.data());
    EXPECT_EQ(out, m);
    glyph::enlargeBilinear(m.data(), 48, 60, 48, 60, out.data());
    EXPECT_EQ(out, m);
}

TEST(GlyphTemplates, ReductionsKeepTheMastersMeanAndEnlargementsStayNearIt) {
    const double mean = meanOf(master());
    const auto& table = builtinGlyphTemplates();
    ASSERT_EQ(table.size(), 15u);
    for (size_t i = 0; i < table.size(); ++i) {
        // Entries 0 to 9 are no larger than the master, and area averaging keeps the total weight
        // of each source pixel equal, so only rounding remains. Entries 10 to 14 are enlarged;
        // interpolation weighs source pixels slightly unevenly, hence the wider tolerance.
        EXPECT_NEAR(meanOf(table[i].values), mean, i < 10 ? 1e-6 : 0.0002) << table[i].height;
    }
}

TEST(GlyphTemplates, ResamplingRulesOnASmallImage) {
    // 4 x 2 to 2 x 1 by area: each target pixel is the mean of its 2 x 2 block.
    const float src[] = {0, 1, 1, 1, 0.5f, 0.5f, 0, 0};
    float out[2];
    glyph::reduceArea(src, 4, 2, 2, 1, out);
    // The left block holds 0, 1, 0.5, 0.5 and the right one 1, 1, 0, 0; both sum to 2, and 2 / 4 =
    // 0.5.
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    // A fractional reduction 3 -> 2: target 0 covers [0, 1.5), weights 2/3 and 1/3.
    const float line[] = {0.3f, 0.9f, 0.6f};
    glyph::reduceArea(line, 3, 1, 2, 1, out);
    // The middle pixel is split evenly between both targets: (0.3 + 0.45) / 1.5 = 0.5 here and
    // (0.45 + 0.6) / 1.5 = 0.7 below.
    EXPECT_NEAR(out[0], (0.3 + 0.9 * 0.5) / 1.5, 1e-7);
    EXPECT_NEAR(out[1], (0.9 * 0.5 + 0.6) / 1.5, 1e-7);
    // Bilinear 2 -> 4 on pixel centres: u = -0.25, 0.25, 0.75, 1.25, with the edges clamped.
    const float pair[] = {0.0f, 1.0f};
    float wide[4];
    glyph::enlargeBilinear(pair, 2, 1, 4, 1, wide);
    // With u = (i + 0.5) * 2 / 4 - 0.5, the outer samples fall outside the two centres and take
    // the edge values 0 and 1, while the inner ones blend to 0.25 and 0.75.
    EXPECT_FLOAT_EQ(wide[0], 0.0f);
    EXPECT_FLOAT_EQ(wide[1], 0.25f);
    EXPECT_FLOAT_EQ(wide[2], 0.75f);
    EXPECT_FLOAT_EQ(wide[3], 1.0f);
}

}  // namespace
}  // namespace tableseer
