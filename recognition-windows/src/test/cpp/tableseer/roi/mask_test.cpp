// Colour test, mask and integral image, the components of the dilated mask, and the candidate filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tableseer/roi/mask.h"
#include "tableseer/roi/roi_test_support.h"

namespace tableseer {
namespace {

using testing::kGlyphArgb;
using testing::maskOf;
using testing::pixelsOfMask;

// The pair 32, 22, 14 and 31, 22, 14 differs by one step of red and pins an inclusive lower bound.
TEST(GlyphColor, RuleExamples) {
    struct Case {
        int r, g, b;
        bool glyph;
    } cases[] = {
        {100, 60, 40, true},  {60, 50, 20, true},  {120, 60, 20, true},  // the last by rule 1 only
        {140, 100, 60, true}, {100, 60, 50, true},                       // rule 2 only
        {80, 80, 80, false},  {30, 25, 10, false}, {110, 40, 20, false},
        {32, 22, 14, true},   {31, 22, 14, false}, {150, 125, 95, true},  // bounds are inclusive
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDragonColor(c.r, c.g, c.b), c.glyph) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(GlyphColor, AlphaIsIgnoredAndTheIntegralCountsTheMask) {
    const int w = 37, h = 23;
    std::mt19937 rng(7);
    std::vector<int32_t> pixels(size_t(w) * h);
    for (auto& p : pixels) {
        // 0x643C28 is 100, 60, 40, a glyph colour, and 0x505050 is the grey 80, 80, 80, which is
        // not one; both stand in the examples above. The alpha byte is drawn separately, so each
        // colour occurs with both of its values.
        const uint32_t rgb = (rng() & 1) ? 0x643C28u : 0x505050u;
        p = static_cast<int32_t>(((rng() & 1) ? 0xFF000000u : 0u) | rgb);
    }
    const ColorMask m = maskOf(pixels, w, h);
    for (size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(m.mask[i], (static_cast<uint32_t>(pixels[i]) & 0xFFFFFF) == 0x643C28u ? 1 : 0);
    }
    for (int trial = 0; trial < 200; ++trial) {
        const int x = int(rng() % w), y = int(rng() % h);
        // At least one pixel and at most what is left up to the border, so each box lies inside
        // the image, including those that touch its edges.
        const int bw = 1 + int(rng() % (w - x)), bh = 1 + int(rng() % (h - y));
        int direct = 0;
        for (int j = y; j < y + bh; ++j)
            for (int i = x; i < x + bw; ++i) direct += m.at(i, j);
        ASSERT_EQ(m.boxSum(x, y, bw, bh), direct);
    }
}

// The mask is built many pixels at a time; every colour, with a varying alpha byte, must give the colour test's
// answer. Rows of 253 pixels put colours at every position of a wide step and in the tail after it.
TEST(GlyphColor, TheMaskAgreesWithTheColourTestOnEveryColour) {
    // 253 * 260 = 65780 pixels, just above the 65536 pairs of g and b, so one image holds them all
    // for a given r and repeats the first 244.
    const int w = 253, h = 260;
    std::vector<int32_t> pixels(size_t(w) * h);
    ColorMask m;
    for (uint32_t r = 0; r < 256; ++r) {
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t gb = static_cast<uint32_t>(i) & 0xFFFF;  // every g and b pair once per r
            pixels[i] = static_cast<int32_t>((static_cast<uint32_t>(i * 37u) << 24) | (r << 16) | gb);
        }
        // The same mask object serves all 256 rounds, so each build also has to overwrite the
        // answers of the round before.
        buildColorMask(pixels.data(), w, h, m);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t p = static_cast<uint32_t>(pixels[i]);
            ASSERT_EQ(m.mask[i], isDragonColor(int(r), int((p >> 8) & 0xFF), int(p & 0xFF)) ? 1 : 0)
                << r << "," << ((p >> 8) & 0xFF) << "," << (p & 0xFF);
        }
    }
}

// Takes the set pixels as x, y pairs and leaves the rest of the mask clear.
std::vector<MaskComponent> componentsOf(int w, int h, std::initializer_list<std::pair<int, int>> set) {
    std::vector<uint8_t> mask(size_t(w) * h, 0);
    for (auto [x, y] : set) mask[size_t(y) * w + x] = 1;
    return findMaskComponents(mask.data(), w, h);
}

// Each pixel grows by one on every side, clipped at the image. Pixels at x = 2 and 5 cover 1 to 3
// and 4 to 6 and touch; at 2 and 6 column 4 stays clear and they remain apart. The diagonal pair
// meets only at the corners (3, 3) and (4, 4), so components join over eight neighbours.
TEST(MaskComponents, DilationBoundsAndGaps) {
    auto lone = componentsOf(10, 10, {{5, 5}});
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone[0].bounds, (PixelRect{4, 4, 7, 7}));
    // The count is of mask pixels before the dilation: 1, although the bounds span nine pixels.
    EXPECT_EQ(lone[0].count, 1);
    EXPECT_FALSE(isRoiCandidate(lone[0]));

    auto corner = componentsOf(10, 10, {{0, 0}});
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_EQ(corner[0].bounds, (PixelRect{0, 0, 2, 2}));

    auto gapTwo = componentsOf(12, 5, {{2, 2}, {5, 2}});
    ASSERT_EQ(gapTwo.size(), 1u);
    EXPECT_EQ(gapTwo[0].count, 2);
    EXPECT_EQ(gapTwo[0].bounds, (PixelRect{1, 1, 7, 4}));

    auto gapThree = componentsOf(12, 5, {{2, 2}, {6, 2}});
    ASSERT_EQ(gapThree.size(), 2u);
    EXPECT_EQ(gapThree[0].bounds.left, 1);
    EXPECT_EQ(gapThree[1].bounds.left, 5);

    auto diagonal = componentsOf(12, 12, {{2, 2}, {5, 5}});  // 3 apart on both axes: still one
    EXPECT_EQ(diagonal.size(), 1u);
}

// 1,080,000 connected pixels, enough to exhaust the call stack if the search made a call for each.
// The bounds equal the image, so the dilation adds nothing outside it.
TEST(MaskComponents, ACompleteRegionIsOneComponentWithoutRecursion) {
    const int w = 1200, h = 900;
    std::vector<uint8_t> mask(size_t(w) * h, 1);
    const auto c = findMaskComponents(mask.data(), w, h);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].count, w * h);
    EXPECT_EQ(c[0].bounds, (PixelRect{0, 0, w, h}));
}

// The flood fill the run-based search must agree with: dilate pixel by pixel, then an explicit stack from every
// unreached dilated pixel in row-major order.
std::vector<MaskComponent> floodComponents(const std::vector<uint8_t>& mask, int width, int height) {
    // Holds three states: 0 for clear, 1 for dilated but not reached, 2 for reached.
    std::vector<uint8_t> dilated(mask.size(), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask[size_t(y) * width + x])
                for (int yy = std::max(0, y - 1); yy <= std::min(height - 1, y + 1); ++yy)
                    for (int xx = std::max(0, x - 1); xx <= std::min(width - 1, x + 1); ++xx)
                        dilated[size_t(yy) * width + xx] = 1;
    std::vector<MaskComponent> out;
    std::vector<size_t> stack;
    // The scan order fixes the order of the components: each appears where its first dilated pixel
    // in row-major order lies. The tests compare by index and rely on this.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (dilated[size_t(y) * width + x] != 1) continue;
            MaskComponent c{PixelRect{x, y, x + 1, y + 1}, 0};
            // Marked when pushed and not when popped, so a pixel seen from several neighbours is
            // stacked and counted once.
            dilated[size_t(y) * width + x] = 2;
            stack.push_back(size_t(y) * width + x);
            while (!stack.empty()) {
                const size_t i = stack.back();
                stack.pop_back();
                const int px = int(i % width), py = int(i / width);
                // The mask holds 0 or 1, so pixels that only the dilation added extend the bounds
                // but not the count.
                c.count += mask[i];
                c.bounds = PixelRect{std::min(c.bounds.left, px), std::min(c.bounds.top, py),
                                     std::max(c.bounds.right, px + 1), std::max(c.bounds.bottom, py + 1)};
                for (int yy = std::max(0, py - 1); yy <= std::min(height - 1, py + 1); ++yy)
                    for (int xx = std::max(0, px - 1); xx <= std::min(width - 1, px + 1); ++xx)
                        if (dilated[size_t(yy) * width + xx] == 1) {
                            dilated[size_t(yy) * width + xx] = 2;
                            stack.push_back(size_t(yy) * width + xx);
                        }
            }
            out.push_back(c);
        }
    }
    return out;
}

TEST(MaskComponents, RunSearchAgreesWithAFloodFillOnRandomMasks) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 40; ++trial) {
        // Sizes start at 1, so images of a single row or column occur too, where the dilation is
        // clipped on both sides.
        const int w = 1 + int(rng() % 90), h = 1 + int(rng() % 70);
        // A pixel is set with a chance of 1 in 2 up to 1 in 31, which ranges from one large
        // component to many separate ones.
        const unsigned density = 2 + rng() % 30;  // from dense to sparse specks
        std::vector<uint8_t> mask(size_t(w) * h);
        for (auto& m : mask) m = (rng() % density) == 0;
        const auto got = findMaskComponents(mask.data(), w, h);
        const auto want = floodComponents(mask, w, h);
        ASSERT_EQ(got.size(), want.size()) << "trial " << trial;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].bounds, want[i].bounds) << "trial " << trial << " component " << i;
            ASSERT_EQ(got[i].count, want[i].count) << "trial " << trial << " component " << i;
        }
    }
}

// Bands of empty rows between the specks, from one row to several: the search skips rows whose three mask
// rows are all clear, whether it learns that from the mask itself or from the integral image.
TEST(MaskComponents, MasksWithEmptyBandsAgreeWithAFloodFill) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 40; ++trial) {
        const int w = 1 + int(rng() % 60), h = 1 + int(rng() % 60);
        std::vector<uint8_t> mask(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            // About a third of the rows are left empty, and neighbouring ones add up to wider
            // bands. One or two empty rows between set pixels still let them join, three do not.
            const bool band = (rng() % 3) != 0;
            for (int x = 0; x < w; ++x) mask[size_t(y) * w + x] = band && (rng() % 4) == 0;
        }
        const auto want = floodComponents(mask, w, h);
        const auto fromMask = findMaskComponents(mask.data(), w, h);
        // Converts the mask to pixels and back, so that this search gets a ColorMask with its
        // integral image while the other gets the bare bytes; both must equal the same reference.
        const auto fromIntegral = findMaskComponents(maskOf(pixelsOfMask(mask), w, h));
        for (const auto* got : {&fromMask, &fromIntegral}) {
            ASSERT_EQ(got->size(), want.size()) << "trial " << trial;
            for (size_t i = 0; i < want.size(); ++i) {
                ASSERT_EQ((*got)[i].bounds, want[i].bounds) << "trial " << trial << " component " << i;
                ASSERT_EQ((*got)[i].count, want[i].count) << "trial " << trial << " component " << i;
            }
        }
    }
}

// The corner at 10, 10 is arbitrary; the cases below vary only the size and the count.
MaskComponent component(int w, int h, int count) { return MaskComponent{PixelRect{10, 10, 10 + w, 10 + h}, count}; }

// Each pair steps over one limit while the other measures stay within theirs. 18 / 40 is 0.45 and
// 17 / 40 is 0.425; 52 / 40 is 1.3; a box of 30 by 40 has 1200 pixels, so 120 and 1080 are fills
// of 0.1 and 0.9. The limits themselves pass. A width of 0 leaves no area to measure a fill
// against and is rejected.
TEST(RoiCandidates, FilterBoundaries) {
    struct Case {
        const char* what;
        int w, h, count;
        bool pass;
    } cases[] = {
        {"height 18", 14, 18, 100, true},     {"height 17", 14, 17, 100, false},
        {"height 129", 100, 129, 5000, true}, {"height 130", 100, 130, 5000, false},
        {"aspect 0.45", 18, 40, 300, true},   {"aspect below 0.45", 17, 40, 300, false},
        {"aspect 1.3", 52, 40, 1000, true},   {"aspect above 1.3", 53, 40, 1000, false},
        {"fill 0.1", 30, 40, 120, true},      {"fill below 0.1", 30, 40, 119, false},
        {"fill 0.9", 30, 40, 1080, true},     {"fill above 0.9", 30, 40, 1081, false},
        {"count 30", 10, 20, 30, true},       {"count 29", 10, 20, 29, false},
        {"empty bounds", 0, 20, 100, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isRoiCandidate(component(c.w, c.h, c.count)), c.pass) << c.what;
    }
    EXPECT_FALSE(isRoiCandidate(component(30, 40, 500), {}));  // no templates, no candidates
}

// The counts run from 200 to 269, so the 64 largest end at 206 and the six smallest drop out. The
// component with 500 pixels is only 17 high; it would come first if the filter did not run before
// the ranking.
TEST(RoiCandidates, AtMost64LargestFirst) {
    std::vector<MaskComponent> all;
    for (int i = 0; i < 70; ++i) all.push_back(component(30, 40, 200 + i));
    all.push_back(component(30, 17, 500));  // fails the filter
    const auto kept = selectRoiCandidates(all);
    ASSERT_EQ(kept.size(), 64u);
    EXPECT_EQ(kept.front().count, 269);
    EXPECT_EQ(kept.back().count, 206);
}

}  // namespace
}  // namespace tableseer
