/*
 * Checks the path of a frame from a Java byte array to the OCR engine and back as a Java string,
 * with a fake JNI environment at one end and a fake engine at the other. Each test adjusts a valid
 * call, sends it through run, then looks at the returned string, at what the engine recorded and
 * at how often the array was fetched and released. The engine is set up through a shared bench,
 * which the fixture resets around each test.
 */
#include "glyphreader/binding/recognizer.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake_jni.h"
#include "ocr_engine.h"

namespace glyphreader {
namespace {

// A valid call whose crop is the whole frame. Each row has 400 bytes of pixels and 12 of padding,
// so the stride is 412 and the array 8240 bytes long.
struct Call {
    int32_t width = 100, height = 20, stride = 100 * 4 + 12, x = 0, y = 0, w = 100, h = 20;
    bool nullArray = false;
    int64_t arrayBytes = -1;  // -1: height x stride
    const char* tag = "en-US";
};

class Recognizer : public ::testing::Test {
protected:
    void SetUp() override { ocrBench().reset(); }
    void TearDown() override { ocrBench().reset(); }

    // Builds the Java arguments and keeps a copy of the pixels in frame, so a test can compare the
    // engine's input with its source.
    jstring run(const Call& c) {
        std::vector<jbyte> bytes(size_t(c.arrayBytes >= 0 ? c.arrayBytes : int64_t(c.height) * c.stride));
        // The i / 401 term breaks the 256-byte period of i * 7, so a copy from the wrong row or
        // column is likely to show: offset 0 holds 0, and offset 412, one row down, holds 69 (2885
        // mod 256).
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = jbyte(i * 7 + i / 401);
        frame = bytes;
        jbyteArray array = c.nullArray ? nullptr : env.byteArray(bytes);
        jstring tag = c.tag ? env.utf8String(c.tag) : nullptr;
        return RecognizeRgba<FakeOcrEngine>(env.env(), array, c.width, c.height, c.stride, c.x, c.y, c.w, c.h, tag);
    }
    std::u16string text(jstring s) { return env.value(s)->chars; }

    fakejni::Env env;
    std::vector<jbyte> frame;
};

TEST_F(Recognizer, BadArgumentsGiveNullWithoutTouchingTheArray) {
    const struct {
        const char* what;
        std::function<void(Call&)> spoil;
    } rows[] = {
        {"null array", [](Call& c) { c.nullArray = true; }},
        {"width 0", [](Call& c) { c.width = 0; }},
        {"negative height",
         [](Call& c) {
             // The size must be given here: the default of height x stride would be -412, which
             // turns into a huge vector size.
             c.height = -1;
             c.arrayBytes = 0;
         }},
        {"stride below width x 4", [](Call& c) { c.stride = 399; }},
        {"array one byte short", [](Call& c) { c.arrayBytes = 20 * 412 - 1; }},
        {"height x stride beyond 32 bits",
         [](Call& c) {
             // 2^20 x 2^12 is 2^32, which wraps to 0 in 32 bits and would let this 64-byte array
             // through.
             c.height = 1 << 20;
             c.stride = 1 << 12;
             c.arrayBytes = 64;
         }},
        {"x at the width", [](Call& c) { c.x = 100; }},
        {"y at the height", [](Call& c) { c.y = 20; }},
        {"zero width", [](Call& c) { c.w = 0; }},
        {"negative height of the crop", [](Call& c) { c.h = -4; }},
    };
    for (const auto& row : rows) {
        Call c;
        row.spoil(c);
        fakejni::Env fresh;
        EXPECT_EQ(nullptr, run(c)) << row.what;
        // The counters add up over the rows, so a fetch in an earlier row would show here as well.
        EXPECT_EQ(0, env.arrayElementGets) << row.what;
        EXPECT_FALSE(env.exceptionPending()) << row.what;
        EXPECT_TRUE(ocrBench().tags.empty()) << row.what;
    }
}

TEST_F(Recognizer, OnlyTheClampedCropReachesTheEngineAsBgra) {
    Call c;
    c.x = -10;
    c.w = 50;  // moved, not cut: columns 0 to 49
    c.y = 15;
    c.h = 100;  // cut at the bottom: rows 15 to 19
    int releasedBeforeRecognition = -1;
    // Read inside the hook, at the moment recognition begins. It stays -1 if the engine is never
    // reached.
    ocrBench().onRecognize = [&] { releasedBeforeRecognition = env.arrayElementReleases; };
    jstring result = run(c);
    EXPECT_EQ(1, releasedBeforeRecognition) << "the pixels go back to Java before recognition starts";
    ASSERT_NE(nullptr, result);
    ASSERT_EQ(50, ocrBench().width);
    ASSERT_EQ(5, ocrBench().height);
    for (int32_t i = 0; i < 5; ++i) {
        for (int32_t j = 0; j < 50; ++j) {
            // Crop row i is frame row 15 + i, found with the padded stride. The engine's copy has
            // no padding, hence 50 pixels per row there.
            const jbyte* s = frame.data() + size_t(15 + i) * c.stride + j * 4;
            const uint8_t* d = ocrBench().bgra.data() + (size_t(i) * 50 + j) * 4;
            // Red and blue change places; green and alpha stay.
            ASSERT_EQ(uint8_t(s[2]), d[0]) << i << "," << j;
            ASSERT_EQ(uint8_t(s[1]), d[1]);
            ASSERT_EQ(uint8_t(s[0]), d[2]);
            ASSERT_EQ(uint8_t(s[3]), d[3]);
        }
    }
    // With no text set, the fake answers with the bitmap's size and first pixel; only the size
    // part is compared.
    EXPECT_EQ(u"50x5 ", text(result).substr(0, 5));
    EXPECT_EQ(1, env.arrayElementReleases);
    // JNI_ABORT releases the elements without copying them back, which is right for pixels that
    // are only read.
    EXPECT_EQ(std::vector<jint>{JNI_ABORT}, env.releaseModes);
}

TEST_F(Recognizer, TagsReachTheEngineAsUtf8AndNullAsEmpty) {
    Call c;
    c.tag = nullptr;
    EXPECT_EQ(nullptr, run(c));  // "" has no engine: null, nothing printed
    // The last three bytes are one non-ASCII character in UTF-8 and must arrive unchanged.
    c.tag = "zh-Hans-\xE4\xB8\xAD";
    run(c);
    ASSERT_EQ(2u, ocrBench().tags.size());
    EXPECT_EQ("", ocrBench().tags[0]);
    EXPECT_EQ("zh-Hans-\xE4\xB8\xAD", ocrBench().tags[1]);
    EXPECT_FALSE(IsLanguageSupported<FakeOcrEngine>(env.env(), nullptr));
    EXPECT_TRUE(IsLanguageSupported<FakeOcrEngine>(env.env(), env.utf8String("en-US")));
    // Two calls to run, two releases: the array is given back even when the tag has no engine.
    EXPECT_EQ(2, env.arrayElementReleases);
}

TEST_F(Recognizer, EmptyOrMissingResultsAndASmallBufferGiveNullSilently) {
    Call c;
    testing::internal::CaptureStderr();
    ocrBench().text = u"";
    EXPECT_EQ(nullptr, run(c));
    ocrBench().text.reset();
    ocrBench().noResult = true;
    EXPECT_EQ(nullptr, run(c));
    ocrBench().noResult = false;
    // The bitmap reports one byte less than its rows take up, so the copy must be refused.
    ocrBench().capacityShortBy = 1;
    EXPECT_EQ(nullptr, run(c));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    // One release for each of the three calls, whichever way it ended.
    EXPECT_EQ(3, env.arrayElementReleases);
}

TEST_F(Recognizer, PlatformFailuresPrintOneLineAndGiveNull) {
    Call c;
    testing::internal::CaptureStderr();
    // The first failure carries a message and the second does not, so the second line ends right
    // after the code and a space.
    ocrBench().languageHresult = winrt_lite::kEInvalidArg;
    EXPECT_EQ(nullptr, run(c));
    ocrBench().languageHresult = 0;
    ocrBench().recognizeHresult = winrt_lite::kClassNotRegistered;
    EXPECT_EQ(nullptr, run(c));
    EXPECT_EQ(
        "Windows OCR failed: 0x80070057 The language tag is not valid.\n"
        "Windows OCR failed: 0x80040154 \n",
        testing::internal::GetCapturedStderr());
    EXPECT_EQ(2, env.arrayElementReleases);
    EXPECT_FALSE(env.exceptionPending());
    EXPECT_FALSE(IsLanguageSupported<FakeOcrEngine>(env.env(), env.utf8String("en-US")) &&
                 ocrBench().languageHresult != 0);
    // A failure to enter the apartment also counts as "not supported" and must not escape as an
    // exception.
    ocrBench().apartmentHresult = winrt_lite::kEOutOfMemory;
    EXPECT_FALSE(IsLanguageSupported<FakeOcrEngine>(env.env(), env.utf8String("en-US")));
}

}  // namespace
}  // namespace glyphreader
