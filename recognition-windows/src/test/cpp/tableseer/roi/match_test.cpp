// The bounded search against a plain search over every placement, the counting of placements, the margins
// and the overlap suppression.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "tableseer/roi/match.h"
#include "tableseer/roi/roi_test_support.h"

namespace tableseer {
namespace {

using testing::maskOf;
using testing::pixelsOfMask;
using testing::renderGlyph;

// Correlation coefficient of the window's mask values and the template, straight from its definition.
double plainScore(const ColorMask& m, const GlyphTemplate& t, int x, int y, bool& defined) {
    // Held as double so the divisions below are not done in integers. Nothing here is shared with
    // the bounded search, so an error in its sums cannot cancel out in the comparison.
    const double n = double(t.width) * t.height;
    double sm = 0, st = 0;
    for (int i = 0; i < t.height; ++i)
        for (int j = 0; j < t.width; ++j) sm += m.at(x + j, y + i), st += t.values[size_t(i) * t.width + j];
    // For a window that is all 0 or all 1 the mean is exactly 0 or 1. Every deviation is then
    // exactly zero, which is what lets the plain "> 0" test below recognise a flat window.
    const double mm = sm / n, mt = st / n;
    double cov = 0, vm = 0, vt = 0;
    for (int i = 0; i < t.height; ++i) {
        for (int j = 0; j < t.width; ++j) {
            const double a = m.at(x + j, y + i) - mm, b = t.values[size_t(i) * t.width + j] - mt;
            cov += a * b, vm += a * a, vt += b * b;
        }
    }
    // A flat window or a constant template has no variance, so the coefficient would be 0 / 0. The
    // caller has to look at the flag, because the returned 0 is then only a filler and not a
    // score.
    defined = vm > 0 && vt > 0;
    return defined ? cov / std::sqrt(vm * vt) : 0;
}

using Key = std::tuple<int, int, int, int>;

// Every placement of the search square, scored without any bound.
std::map<Key, double> plainSearch(const ColorMask& m, const MaskComponent& c,
                                  const std::vector<const GlyphTemplate*>& ts) {
    // The key carries the size as well as the position, since templates of different sizes can be
    // placed at the same corner.
    std::map<Key, double> out;
    const int cx = c.bounds.left + (c.bounds.right - c.bounds.left) / 2;
    const int cy = c.bounds.top + (c.bounds.bottom - c.bounds.top) / 2;
    for (const GlyphTemplate* t : ts) {
        const int mg = searchMargin(*t);
        // The square is centred on the candidate and clipped to the mask. For a candidate spanning
        // x 71 to 168 and a template 97 x 40 with margin 6, the centre is 71 + 48 = 119 and x runs
        // from 119 - 48 - 6 = 65 to 77. A template larger than the mask gives a negative upper
        // limit, so the loop body never runs.
        for (int y = std::max(0, cy - t->height / 2 - mg); y <= std::min(cy - t->height / 2 + mg, m.height - t->height);
             ++y) {
            for (int x = std::max(0, cx - t->width / 2 - mg); x <= std::min(cx - t->width / 2 + mg, m.width - t->width);
                 ++x) {
                bool defined = false;
                const double s = plainScore(m, *t, x, y, defined);
                // Undefined placements stay out of the map, so if the bounded search accepts one,
                // it is left over at the end of the comparison and reported there.
                if (defined) out[Key{x, y, t->width, t->height}] = s;
            }
        }
    }
    return out;
}

// Compares both searches for one candidate and adds the agreed placements to acceptedTotal. The
// total goes through a reference because ASSERT_NE can only be used in a function returning void;
// when it fails, it leaves just this helper and the caller carries on.
void expectSameAcceptedSet(const ColorMask& m, const MaskComponent& c, const std::vector<const GlyphTemplate*>& chosen,
                           int& acceptedTotal) {
    {
        std::vector<RoiMatch> pruned;
        int32_t evaluated = 0;
        searchCandidate(m, c, chosen, pruned, evaluated);
        // Rebuilds the same key from the box, whose right and bottom edges are exclusive.
        std::map<Key, float> got;
        for (const RoiMatch& r : pruned) {
            got[Key{r.box.left, r.box.top, r.box.right - r.box.left, r.box.bottom - r.box.top}] = r.score;
        }
        for (const auto& [key, score] : plainSearch(m, c, chosen)) {
            auto it = got.find(key);
            // Rounding may tip a score that lies right at the threshold either way. From 1e-9
            // above it a placement must be found, below 2e-7 under it a placement must not be, and
            // in between both outcomes pass.
            if (score >= kRoiScoreThreshold + 1e-9) {
                ASSERT_NE(it, got.end()) << "a placement scoring " << score << " was lost";
            }
            if (it != got.end()) {
                // The match stores its score as a float while the reference is a double, hence the
                // tolerance.
                EXPECT_NEAR(it->second, score, 1e-6);
                EXPECT_GE(score, kRoiScoreThreshold - 2e-7);
                // Removing each confirmed placement leaves in the map only those the reference
                // never scored.
                got.erase(it);
                ++acceptedTotal;
            } else {
                EXPECT_LT(score, kRoiScoreThreshold + 1e-9);
            }
        }
        EXPECT_TRUE(got.empty()) << "accepted placements the plain search does not score";
    }
}

void expectSameAcceptedSet(const ColorMask& m, int& acceptedTotal) {
    // Takes candidates from the mask itself, then picks templates by each candidate's height, so a
    // scene without candidates compares nothing and leaves the total unchanged.
    for (const MaskComponent& c : selectRoiCandidates(findMaskComponents(m.mask.data(), m.width, m.height))) {
        expectSameAcceptedSet(m, c, selectTemplatesForHeight(c.bounds.bottom - c.bounds.top), acceptedTotal);
    }
}

TEST(TemplateSearch, BoundedSearchAcceptsWhatThePlainSearchAccepts) {
    // The fixed seed and plain remainders give the same scenes on every run. The standard fixes
    // the output of mt19937 but not that of its distributions.
    std::mt19937 rng(12345);
    const auto& raw = builtinGlyphTemplates();
    int accepted = 0;
    for (int scene = 0; scene < 6; ++scene) {
        const int w = 260, h = 200;
        // Rendered glyphs of random sizes, with a few flipped pixels, on a background of random specks.
        std::vector<uint8_t> bits(size_t(w) * h, 0);
        for (auto& b : bits) b = (rng() % 97) == 0;
        for (int g = 0; g < 3; ++g) {
            const RawGlyphTemplate& t = raw[rng() % raw.size()];
            // The remainder needs the glyph to be strictly smaller than the scene in both
            // directions; an equal size would divide by zero.
            const int gx = int(rng() % (w - t.width)), gy = int(rng() % (h - t.height));
            // The cut-off wanders per pixel from 0.3 to 0.696, so strong values are always set,
            // weak ones never, and those between at random. Pixels are only ever set, so specks
            // under the glyph remain.
            for (int j = 0; j < t.height; ++j)
                for (int i = 0; i < t.width; ++i)
                    if (t.values[size_t(j) * t.width + i] > 0.3f + 0.4f * float(rng() % 100) / 100.0f)
                        bits[size_t(gy + j) * w + gx + i] = 1;
        }
        // And random blobs.
        for (int blob = 0; blob < 4; ++blob) {
            // Blobs are 15 to 64 wide and 20 to 79 high with about a third of their pixels set.
            const int bw = 15 + int(rng() % 50), bh = 20 + int(rng() % 60);
            const int bx = int(rng() % (w - bw)), by = int(rng() % (h - bh));
            for (int j = 0; j < bh; ++j)
                for (int i = 0; i < bw; ++i)
                    if (rng() % 3 == 0) bits[size_t(by + j) * w + bx + i] = 1;
        }
        const ColorMask m = maskOf(pixelsOfMask(bits), w, h);
        expectSameAcceptedSet(m, accepted);
    }
    // Without this the test could pass with both searches accepting nothing.
    EXPECT_GT(accepted, 0) << "the scenes must reach the threshold somewhere";
}

// Returns a copy, so the template outlives the temporary table and its address can be handed to
// the search.
GlyphTemplate preparedOf(int w, int h, std::vector<float> values) {
    return prepareGlyphTemplates({RawGlyphTemplate{w, h, std::move(values)}})[0];
}

TEST(TemplateSearch, TemplatesNarrowerThanARowStepAndWiderThanTheBuiltInOnes) {
    // Widths below 8, at 8 plus a few, and wider than 80 (more tile columns than any built-in template).
    std::mt19937 rng(777);
    const int w = 240, h = 120;
    int accepted = 0;
    // With tiles 8 wide these widths give one column of 6, then 8 + 5, then 13 columns with a last
    // one of 1, and 22 columns with a last one of 2.
    for (auto [tw, th] : {std::pair{6, 30}, std::pair{13, 24}, std::pair{97, 40}, std::pair{170, 36}}) {
        std::vector<float> values(size_t(tw) * th);
        for (float& v : values) v = float(rng() % 1000) / 1000.0f;
        const GlyphTemplate t = preparedOf(tw, th, values);
        std::vector<uint8_t> bits(size_t(w) * h, 0);
        for (auto& b : bits) b = (rng() % 53) == 0;
        const int gx = (w - tw) / 2, gy = (h - th) / 2;
        for (int j = 0; j < th; ++j)
            for (int i = 0; i < tw; ++i)
                if (values[size_t(j) * tw + i] > 0.3f + 0.4f * float(rng() % 100) / 100.0f)
                    bits[size_t(gy + j) * w + gx + i] = 1;
        const ColorMask m = maskOf(pixelsOfMask(bits), w, h);
        // The candidate is made by hand around the pasted template, bypassing selection. Adding
        // and subtracting the same half size cancels, so the pasted spot is the middle of the
        // search square even for odd sizes.
        const MaskComponent c{PixelRect{gx, gy, gx + tw, gy + th}, 1};
        expectSameAcceptedSet(m, c, {&t}, accepted);
    }
    EXPECT_GT(accepted, 0);
}

// Which k pixels of `t` to set so that the score of the placement lies in 0.7 + [2e-8, 5e-7]: the k pixels of
// the lowest ranks by value whose sum still reaches that score, then swaps of a set pixel for a clear one that
// lower the sum towards it without passing it. Empty when the swaps do not reach it.
std::vector<uint8_t> bitsScoringJustAboveTheThreshold(const GlyphTemplate& t, size_t k) {
    const size_t n = t.values.size();
    const double r = std::sqrt(double(k) - double(k) * double(k) / double(n)) * t.norm;
    const double lowest = (kRoiScoreThreshold + 2e-8) * r + double(k) * t.mean;
    const double slack = (5e-7 - 2e-8) * r;
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return t.values[a] > t.values[b]; });
    auto value = [&](size_t rank) { return double(t.values[order[rank]]); };
    double sum = 0;
    for (size_t i = 0; i < k; ++i) sum += value(i);
    if (sum < lowest) return {};
    size_t first = 0;
    for (; first + k < n && sum - value(first) + value(first + k) >= lowest; ++first) {
        sum += value(first + k) - value(first);
    }
    std::vector<uint8_t> bits(n, 0);
    for (size_t i = first; i < first + k; ++i) bits[order[i]] = 1;
    for (int step = 0; step < 20 && sum - lowest > slack; ++step) {
        const double excess = sum - lowest;
        std::vector<std::pair<double, size_t>> clear;  // the values not set, ascending
        for (size_t i = 0; i < n; ++i)
            if (!bits[i]) clear.emplace_back(double(t.values[i]), i);
        std::sort(clear.begin(), clear.end());
        // The swap that leaves the least excess: for each set value a, the smallest clear value b >= a - excess.
        double least = excess;
        size_t in = n, out = n;
        for (size_t i = 0; i < n; ++i) {
            if (!bits[i]) continue;
            const double a = double(t.values[i]);
            const auto b = std::lower_bound(clear.begin(), clear.end(), std::pair{a - excess, size_t{0}});
            if (b != clear.end() && b->first < a && excess - (a - b->first) < least) {
                least = excess - (a - b->first), in = i, out = b->second;
            }
        }
        if (in == n) return {};
        bits[in] = 0, bits[out] = 1;
        sum += double(t.values[out]) - double(t.values[in]);
    }
    if (sum - lowest > slack) return {};
    return bits;
}

// The screen bounds the correlation sum from above, so a placement scoring just above the threshold passes it
// and is accepted, at every built-in template's size.
TEST(TemplateSearch, PlacementJustAboveTheThresholdIsAcceptedForEveryBuiltInTemplate) {
    for (const GlyphTemplate& t : preparedGlyphTemplates()) {
        SCOPED_TRACE(t.height);
        // As many pixels as a rendering of the glyph sets, or the next count at which the swaps reach the score.
        size_t k = 0;
        for (float v : t.values) k += v > 0.5f;
        std::vector<uint8_t> glyph;
        for (size_t more = 0; glyph.empty() && more < 20; ++more) glyph = bitsScoringJustAboveTheThreshold(t, k + more);
        ASSERT_FALSE(glyph.empty());
        const int margin = searchMargin(t), w = t.width + 2 * margin, h = t.height + 2 * margin;
        std::vector<uint8_t> bits(size_t(w) * h, 0);
        for (int j = 0; j < t.height; ++j)
            for (int i = 0; i < t.width; ++i)
                bits[size_t(margin + j) * w + margin + i] = glyph[size_t(j) * t.width + i];
        const ColorMask m = maskOf(pixelsOfMask(bits), w, h);
        bool defined = false;
        const double score = plainScore(m, t, margin, margin, defined);
        ASSERT_TRUE(defined);
        ASSERT_GE(score, kRoiScoreThreshold + 1e-8);
        ASSERT_LE(score, kRoiScoreThreshold + 1e-6);

        const PixelRect placed{margin, margin, margin + t.width, margin + t.height};
        std::vector<RoiMatch> found;
        int32_t evaluated = 0;
        searchCandidate(m, MaskComponent{placed, 1}, {&t}, found, evaluated);
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const RoiMatch& r) { return r.box == placed; }))
            << "a placement scoring " << score << " was screened out";
    }
}

TEST(TemplateSearch, FullAndEmptyPlacementsAreCountedButSkipped) {
    // A 10 x 10 mask whose left half is set; a 4 x 4 template with some structure.
    std::vector<uint8_t> bits(100, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x) bits[size_t(y) * 10 + x] = 1;
    const ColorMask m = maskOf(pixelsOfMask(bits), 10, 10);
    std::vector<float> v(16, 0.0f);
    // Sets the top two of the four rows, so the template itself has variance and only the window
    // can make a placement undefined.
    for (int i = 0; i < 8; ++i) v[size_t(i)] = 1.0f;
    const GlyphTemplate t = preparedOf(4, 4, v);
    EXPECT_FALSE(scorePlacement(m, t, 0, 0).evaluated);  // all set
    EXPECT_FALSE(scorePlacement(m, t, 6, 0).evaluated);  // none set

    std::vector<RoiMatch> out;
    int32_t evaluated = 0;
    const MaskComponent c{PixelRect{3, 3, 7, 7}, 8};
    // Going by the bits set above, windows at x = 0, 1, 5 and 6 are uniform in all 7 rows. That
    // makes 28 of the placements flat, and they must still be counted.
    searchCandidate(m, c, {&t}, out, evaluated);
    // Centre (5, 5), margin 4: x and y from max(0, 5 - 2 - 4) = 0 to min(7, 6) = 6: 7 x 7 placements.
    EXPECT_EQ(evaluated, 49);

    const GlyphTemplate wide = preparedOf(11, 4, std::vector<float>(44, 0.5f));
    // Cleared so that the count of the previous call cannot show up in this check.
    evaluated = 0;
    searchCandidate(m, c, {&wide}, out, evaluated);
    EXPECT_EQ(evaluated, 0);  // wider than the region: never placed

    const GlyphTemplate tall = preparedOf(4, 11, std::vector<float>(44, 0.5f));
    evaluated = 0;
    searchCandidate(m, c, {&tall}, out, evaluated);
    EXPECT_EQ(evaluated, 0);  // taller than the region: never placed
}

TEST(TemplateSearch, MarginByTemplateHeight) {
    // The pairs agree with a sixth of the height rounded down: 32 gives 5 and 52 gives 8.
    const std::pair<int, int> cases[] = {{24, 4}, {28, 4}, {32, 5}, {36, 6}, {40, 6}, {48, 8}, {52, 8}, {96, 16}};
    for (auto [h, margin] : cases) {
        // Only the height is filled in, so the margin has to come from that field alone.
        GlyphTemplate t;
        t.height = h;
        EXPECT_EQ(searchMargin(t), margin) << h;
    }
}

RoiMatch match(int l, int t, int r, int b, float s) { return RoiMatch{PixelRect{l, t, r, b}, s}; }

TEST(OverlapSuppression, Cases) {
    // A box inside a kept one is dropped whatever the sizes; an overlap of exactly 0.3 keeps both.
    auto kept = suppressOverlaps({match(0, 0, 100, 100, 0.9f), match(10, 10, 20, 20, 0.8f)});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].box, (PixelRect{0, 0, 100, 100}));

    // The share is taken of the smaller box: 30 / 100 = 0.3. Over the union it would be 30 / 170.
    kept = suppressOverlaps({match(0, 0, 10, 10, 0.9f), match(7, 0, 17, 10, 0.8f)});  // 3 x 10 of 100
    EXPECT_EQ(kept.size(), 2u);
    // Here 40 / 100 is above the limit, while intersection over union, 40 / 160 = 0.25, would have
    // kept both.
    kept = suppressOverlaps({match(0, 0, 10, 10, 0.9f), match(6, 0, 16, 10, 0.8f)});  // 0.4
    EXPECT_EQ(kept.size(), 1u);

    // The same placement twice (from two candidates) stands once.
    kept = suppressOverlaps({match(5, 5, 15, 15, 0.75f), match(5, 5, 15, 15, 0.75f)});
    EXPECT_EQ(kept.size(), 1u);

    // Equal scores: the smaller left edge first, then the higher box.
    kept = suppressOverlaps({match(50, 9, 60, 19, 0.8f), match(20, 30, 30, 40, 0.8f), match(20, 0, 30, 10, 0.8f),
                             match(80, 80, 90, 90, 0.95f)});
    // None of these boxes overlap, so all four stay and only their order is tested. The input
    // order differs from the expected one, and the box at left 50 comes last although its top of 9
    // is above the 30 of another.
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].box.left, 80);
    EXPECT_EQ(kept[1].box, (PixelRect{20, 0, 30, 10}));
    EXPECT_EQ(kept[2].box, (PixelRect{20, 30, 30, 40}));
    EXPECT_EQ(kept[3].box.left, 50);
}

}  // namespace
}  // namespace tableseer
