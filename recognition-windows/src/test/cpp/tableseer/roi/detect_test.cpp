// The detector pipeline and its result array, and the two natives against a fake JNIEnv.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "tableseer/failure_points.h"
#include "tableseer/roi/detect.h"
#include "tableseer/roi/match.h"
#include "tableseer/roi/model_passphrase.h"
#include "tableseer/roi/roi_test_support.h"

extern "C" {
// Declared by hand so that the tests can call the exported functions directly, without a JVM. The
// C linkage and the full names have to match the definitions, or the test does not link.
JNIEXPORT jfloatArray JNICALL
Java_com_zunth_recognition_windows_detection_onnx_WindowsDragonCardClassifier_detectRoiNative(JNIEnv*, jclass,
                                                                                              jintArray, jint, jint,
                                                                                              jint, jint);
JNIEXPORT jcharArray JNICALL
Java_com_zunth_recognition_windows_security_WindowsModelKeyProvider_nativeModelPassphrase(JNIEnv*, jclass);
}

namespace tableseer {
namespace {

using testing::kBackgroundArgb;
using testing::kGlyphArgb;
using testing::renderGlyph;

// Null pixels, width 0 and height -1 each end the call before any counter or timer is written, so
// the stats keep their initial zeros through all three.
TEST(DetectDragonRois, NothingToScanTouchesNoStatistics) {
    RoiDetectionStats stats;
    const int32_t one = kGlyphArgb;
    EXPECT_TRUE(detectDragonRois(nullptr, 4, 4, &stats).empty());
    EXPECT_TRUE(detectDragonRois(&one, 0, 1, &stats).empty());
    EXPECT_TRUE(detectDragonRois(&one, 1, -1, &stats).empty());
    EXPECT_EQ(stats.pixels, 0);
    EXPECT_EQ(stats.maskStageMs, 0.0);
}

TEST(DetectDragonRois, RenderedGlyphGivesOneBoxOfATemplatesSize) {
    const auto& table = builtinGlyphTemplates();
    // Three entries of the table, each traced by its height.
    for (size_t entry : {4u, 9u, 14u}) {
        const RawGlyphTemplate& t = table[entry];
        SCOPED_TRACE(t.height);
        // Places the glyph well inside the region, so that no border cuts it off.
        const int w = 240, h = 180, gx = 70, gy = 40;
        const auto pixels = renderGlyph(t, w, h, gx, gy);
        RoiDetectionStats stats;
        const auto found = detectDragonRois(pixels.data(), w, h, &stats);
        ASSERT_EQ(found.size(), 1u);
        const PixelRect& b = found[0].box;
        bool templateSized = false;
        // The box may have the size of another template than the one painted, since the search
        // tries several; what must hold is that width and height come from one and the same entry.
        for (const RawGlyphTemplate& s : table)
            templateSized |= b.right - b.left == s.width && b.bottom - b.top == s.height;
        EXPECT_TRUE(templateSized);
        EXPECT_GE(found[0].score, 0.7f);
        // The best window may sit a few pixels off the painted corner, so the position is compared
        // with a tolerance of 8.
        EXPECT_NEAR(b.left, gx, 8);
        EXPECT_NEAR(b.top, gy, 8);
        EXPECT_EQ(stats.pixels, w * h);
        EXPECT_EQ(stats.components, 1);
        EXPECT_EQ(stats.candidates, 1);
        EXPECT_GT(stats.windowsEvaluated, 0);
        EXPECT_EQ(stats.matchesKept, 1);
    }
}

// Bars one pixel wide at x = 2, 4, ... 18 merge into one component, because the mask is dilated by
// a pixel on each side. Each blob has 9 * 26 = 234 set pixels in bounds of 19 by 28, which passes
// the candidate filter. With 17 columns and 12 rows there are 204 blobs, counted in full as
// components and cut to 64 only as candidates.
TEST(DetectDragonRois, MoreThan64PassingBlobsAreCappedAt64Candidates) {
    const int w = 700, h = 600;
    std::vector<int32_t> pixels(size_t(w) * h, kBackgroundArgb);
    int blobs = 0;
    for (int by = 0; by + 40 <= h; by += 50) {
        for (int bx = 0; bx + 30 <= w; bx += 40) {
            for (int y = 2; y < 28; ++y)
                for (int x = 2; x < 20; x += 2) pixels[size_t(by + y) * w + bx + x] = kGlyphArgb;  // 1-pixel gaps
            ++blobs;
        }
    }
    ASSERT_GT(blobs, 64);
    RoiDetectionStats stats;
    detectDragonRois(pixels.data(), w, h, &stats);
    EXPECT_EQ(stats.components, blobs);
    EXPECT_EQ(stats.candidates, 64);
}

// The detector fills the integral image only where each candidate's search reads it, and a region no larger
// than an earlier one reuses that one's storage. Against the plain pipeline over the full integral image, on
// regions of shrinking and growing sizes with glyphs near the borders, overlapping searches and noise, it must
// find the same boxes with the same scores and counters.
TEST(DetectDragonRois, AgreesWithThePipelineOverTheWholeIntegralImage) {
    const auto& table = builtinGlyphTemplates();
    // A fixed seed repeats the same pictures in each run, so a failure can be reproduced from the
    // traced size.
    std::mt19937 rng(5);
    // The order matters: the small regions after a larger one run on reused storage, where
    // leftovers of the earlier region could show, and 400x300 then makes it grow.
    const int sizes[][2] = {{320, 240}, {200, 150}, {97, 61}, {400, 300}, {260, 90}, {320, 240}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        std::vector<int32_t> pixels(size_t(w) * h, kBackgroundArgb);
        for (auto& p : pixels)
            if (rng() % 40 == 0) p = kGlyphArgb;  // specks
        for (int g = 0; g < 6; ++g) {
            const RawGlyphTemplate& t = table[rng() % table.size()];
            // From -20 up to the last column or row, so glyphs may hang over any border; the
            // bounds test in the loop below clips them.
            const int gx = int(rng() % unsigned(w + 20)) - 20, gy = int(rng() % unsigned(h + 20)) - 20;
            for (int j = 0; j < t.height; ++j)
                for (int i = 0; i < t.width; ++i) {
                    const int x = gx + i, y = gy + j;
                    if (x >= 0 && y >= 0 && x < w && y < h && t.values[size_t(j) * t.width + i] > 0.4f)
                        pixels[size_t(y) * w + x] = kGlyphArgb;
                }
        }
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        RoiDetectionStats stats;
        const std::vector<RoiMatch> got = detectDragonRois(pixels.data(), w, h, &stats);

        // A fresh mask for each size, so the reference cannot carry over anything from an earlier
        // region.
        ColorMask mask;
        buildColorMask(pixels.data(), w, h, mask);
        const std::vector<MaskComponent> components = findMaskComponents(mask);
        const std::vector<MaskComponent> candidates = selectRoiCandidates(components);
        // Matches and the window count add up over all candidates, and the overlaps are suppressed
        // once at the end, so a match of one candidate can remove one of another.
        std::vector<RoiMatch> all;
        int32_t windows = 0;
        for (const MaskComponent& c : candidates)
            searchCandidate(mask, c, selectTemplatesForHeight(c.bounds.bottom - c.bounds.top), all, windows);
        const std::vector<RoiMatch> want = suppressOverlaps(all);

        EXPECT_EQ(stats.components, int32_t(components.size()));
        EXPECT_EQ(stats.candidates, int32_t(candidates.size()));
        EXPECT_EQ(stats.windowsEvaluated, windows);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].box, want[i].box) << i;
            // Compared exactly, without a tolerance: a partly filled integral image has to give
            // the same sums, hence the same floats.
            EXPECT_EQ(got[i].score, want[i].score) << i;
        }
    }
}

// The first value, 8, is the header's own length; the seven statistics follow, then five floats
// for each match. The offsets are added to both corners: with -10 and -50 the box 1, 2, 20, 26
// becomes -9, -48, 10, -24.
TEST(RoiResult, HeaderBoxesAndOffsets) {
    RoiDetectionStats stats{1.5, 2.25, 100, 3, 2, 40, 2};
    const std::vector<RoiMatch> m = {RoiMatch{PixelRect{1, 2, 20, 26}, 0.9f},
                                     RoiMatch{PixelRect{30, 40, 62, 80}, 0.75f}};
    const auto v = roiResultValues(m, stats, -10, -50);
    const std::vector<float> expected = {8,   1.5f, 2.25f, 100,  3,  2,   40, 2,  -9,
                                         -48, 10,   -24,   0.9f, 20, -10, 52, 30, 0.75f};
    EXPECT_EQ(v, expected);
    // Coordinates plus extreme offsets are summed in 64 bits, not wrapped.
    const auto far = roiResultValues({RoiMatch{PixelRect{100, 5, 120, 30}, 0.8f}}, stats, INT_MAX, INT_MIN);
    EXPECT_EQ(far[8], static_cast<float>(int64_t(INT_MAX) + 100));
    EXPECT_EQ(far[9], static_cast<float>(int64_t(INT_MIN) + 5));
    // INT_MAX + 120 wrapped to 32 bits would be negative, so this tells a wide sum from a wrapped
    // one.
    EXPECT_GT(far[10], 2.1e9f);
}

struct Natives : ::testing::Test {
    fakejni::Env fake;
    // Done in the destructor, which also runs when an ASSERT leaves the test early, so that a
    // failure point armed here does not reach a later test.
    ~Natives() override { armFailurePoint("", 0); }

    fakejni::Value* detect(jintArray pixels, jint w, jint h, jint ox = 0, jint oy = 0) {
        return fake.value(Java_com_zunth_recognition_windows_detection_onnx_WindowsDragonCardClassifier_detectRoiNative(
            fake.env(), nullptr, pixels, w, h, ox, oy));
    }
};

// Bad arguments are answered with an empty array and no pending exception, which a caller can tell
// from the null of a real failure. 65536 * 65536 is 2^32 and would wrap to 0 in 32 bits, making an
// array of 16 look long enough.
TEST_F(Natives, UnusableArgumentsGiveAnEmptyArray) {
    struct Case {
        const char* what;
        bool null;
        jint w, h;
        size_t length;
    } cases[] = {
        {"null pixels", true, 4, 4, 16},
        {"width 0", false, 0, 4, 16},
        {"negative height", false, 4, -1, 16},
        {"one short", false, 4, 4, 15},
        {"product overflows", false, 65536, 65536, 16},
    };
    for (const Case& c : cases) {
        jintArray pixels = c.null ? nullptr : fake.intArray(std::vector<jint>(c.length, kGlyphArgb));
        fakejni::Value* out = detect(pixels, c.w, c.h);
        ASSERT_NE(out, nullptr) << c.what;
        EXPECT_EQ(out->kind, fakejni::Kind::FloatArray);
        EXPECT_TRUE(out->floats.empty()) << c.what;
        EXPECT_FALSE(fake.exceptionPending()) << c.what;
    }
}

// 16 * 8 = 128 pixels belong to the region, and the 50 after them have the glyph colour. The
// result is the bare header with 128 pixels and zero in every later counter, so the tail was not
// scanned.
TEST_F(Natives, LongerArrayIsAcceptedAndItsTailIgnored) {
    std::vector<jint> pixels(16 * 8 + 50, kBackgroundArgb);
    std::fill(pixels.begin() + 16 * 8, pixels.end(), kGlyphArgb);
    fakejni::Value* out = detect(fake.intArray(pixels), 16, 8, 5, 6);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->floats.size(), 8u);
    EXPECT_EQ(out->floats[0], 8.0f);
    EXPECT_EQ(out->floats[3], 128.0f);
    for (size_t i = 4; i < 8; ++i) EXPECT_EQ(out->floats[i], 0.0f);
}

TEST_F(Natives, FailuresBecomeIllegalStateOrLeaveTheJvmsError) {
    jintArray pixels = fake.intArray(std::vector<jint>(64, kBackgroundArgb));
    // Makes the scan itself fail, which must arrive in Java as an IllegalStateException with a
    // null result.
    armFailurePoint("roi.detect", 1);
    EXPECT_EQ(detect(pixels, 8, 8), nullptr);
    EXPECT_EQ(fake.pendingClass, "java/lang/IllegalStateException");
    EXPECT_EQ(fake.pendingMessage, "native dragon scan failed");

    // Cleared so that the next check sees the error of the second call and not the one left by the
    // first. That error comes from the failed array creation and must not be replaced by an
    // IllegalStateException.
    fake.pendingClass.clear();
    fake.failNewArrays = true;
    EXPECT_EQ(detect(pixels, 8, 8), nullptr);
    EXPECT_EQ(fake.pendingClass, "java/lang/OutOfMemoryError");
}

// The pieces are pairs of start and length, 0 + 5, 5 + 7 and 12 + 8, which fill the 20 chars
// without gap or overlap. Two calls must give equal contents in separate arrays.
TEST_F(Natives, PassphraseIsWrittenInThreePiecesIntoANewArray) {
    auto call = [&] {
        return fake.value(Java_com_zunth_recognition_windows_security_WindowsModelKeyProvider_nativeModelPassphrase(
            fake.env(), nullptr));
    };
    fakejni::Value* a = call();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, fakejni::Kind::CharArray);
    EXPECT_EQ(a->jchars.size(), 20u);
    const std::vector<std::pair<jsize, jsize>> pieces = {{0, 5}, {5, 7}, {12, 8}};
    EXPECT_EQ(fake.regionWrites, pieces);
    fakejni::Value* b = call();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->jchars, b->jchars);

    // Emptied first, so that the later check proves that nothing is written once the array could
    // not be created.
    fake.regionWrites.clear();
    fake.failNewArrays = true;
    EXPECT_EQ(call(), nullptr);
    EXPECT_TRUE(fake.regionWrites.empty());
    EXPECT_EQ(fake.pendingClass, "java/lang/OutOfMemoryError");
}

}  // namespace
}  // namespace tableseer
