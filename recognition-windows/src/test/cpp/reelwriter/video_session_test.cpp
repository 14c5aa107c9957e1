// Video sessions through their natives (fake JNIEnv) over the recording fake sink writer. Under Wine every
// other COM and Media Foundation call is real; on linux the stand-ins answer them and can fail too.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "fake_media.h"
#include "reelwriter/mf_platform.h"
#include "reelwriter/video_session.h"

extern "C" {
// Declared with their exported JNI names, so the tests link to the natives and call them directly,
// as the JVM would.
JNIEXPORT jlong JNICALL Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeCreate(
    JNIEnv*, jclass, jstring, jint, jint, jint, jint);
JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeWriteFrame(
    JNIEnv*, jclass, jlong, jintArray, jlong, jlong);
JNIEXPORT void JNICALL
Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeFinalize(JNIEnv*, jclass, jlong);
JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeRelease(JNIEnv*,
                                                                                                                jclass,
                                                                                                                jlong);
}

namespace {

using Events = std::vector<std::string>;

#ifdef _WIN32
constexpr bool kStandins = false;
#else
constexpr bool kStandins = true;
#endif

// The log as this platform can see it: under Wine only the fake writer's own entries.
Events visible(const Events& all) {
    Events out;
    for (const std::string& e : all) {
        // rfind from position 0 is a starts-with test: "writer.create" stays, while "MFStartup" is
        // dropped under Wine, where the real call logs nothing.
        if (kStandins || e.rfind("writer.", 0) == 0) {
            out.push_back(e);
        }
    }
    return out;
}

// True when this thread is outside COM: a single-threaded entry is then its first.
bool outsideCom() {
    // There are three answers: S_OK when the thread was outside, S_FALSE when it was already
    // single-threaded, and RPC_E_CHANGED_MODE when it was multithreaded. The first two added an
    // entry that must be given back; the third did not.
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(hr)) {
        CoUninitialize();
    }
    return hr == S_OK;
}

std::string hex8(uint32_t value) {
    char text[16];
    // Always eight upper-case digits, as in 0x80BE0001, to match the session's messages character
    // for character.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// Every attribute the fake read back, present or not, against what it should be.
void expectType(const fakemedia::TypeRecord& actual, const fakemedia::TypeRecord& expected) {
    // The optionals compare presence as well as value, so an attribute that should be missing
    // fails the test when it is there.
    EXPECT_EQ(actual.count, expected.count);
    EXPECT_TRUE(actual.major == expected.major);
    EXPECT_TRUE(actual.subtype == expected.subtype);
    EXPECT_EQ(actual.bitrate, expected.bitrate);
    EXPECT_EQ(actual.interlace, expected.interlace);
    EXPECT_EQ(actual.profile, expected.profile);
    EXPECT_EQ(actual.stride, expected.stride);
    EXPECT_EQ(actual.frameSize, expected.frameSize);
    EXPECT_EQ(actual.frameRate, expected.frameRate);
    EXPECT_EQ(actual.aspect, expected.aspect);
}

struct Recorder : ::testing::Test {
    fakejni::Env jni;

    // Reset on both sides of a test, so neither an earlier staged failure nor one of its own
    // reaches another test. The destructor also runs when an ASSERT ends the test early.
    Recorder() { resetFakes(); }
    ~Recorder() override { resetFakes(); }

    static void resetFakes() {
        fakemedia::reset();
#ifndef _WIN32
        standins::resetKnobs();
#endif
    }

    jlong create(jint width = 640, jint height = 480, jint fps = 30, jint bitrate = 4000000,
                 const std::u16string& path = u"clip.mp4") {
        return Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeCreate(
            jni.env(), nullptr, jni.string(path), width, height, fps, bitrate);
    }
    void write(jlong handle, jintArray pixels, jlong timestampMs, jlong durationMs) {
        Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeWriteFrame(
            jni.env(), nullptr, handle, pixels, timestampMs, durationMs);
    }
    void finalize(jlong handle) {
        Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeFinalize(jni.env(), nullptr,
                                                                                                  handle);
    }
    void release(jlong handle) {
        Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeRelease(jni.env(), nullptr,
                                                                                                 handle);
    }

    // The message of the pending IllegalStateException ("" when nothing is pending); clears it.
    std::string thrown() {
        // Reading also clears, so the next native call starts without a pending exception and an
        // empty result afterwards means that call threw nothing.
        if (!jni.exceptionPending()) {
            return "";
        }
        EXPECT_EQ(jni.pendingClass, "java/lang/IllegalStateException");
        std::string message = jni.pendingMessage;
        jni.pendingClass.clear();
        jni.pendingMessage.clear();
        return message;
    }

    std::vector<jint> pattern(size_t count) {
        std::vector<jint> ints(count);
        for (size_t i = 0; i < count; ++i) {
            // The arithmetic is unsigned, so it wraps: index 1 gives 0x9E3779B1 and index 2 gives
            // 0x3C6EF362. The factor is odd, which makes the ints all different, so shifted or
            // swapped pixels cannot pass as correct.
            ints[i] = static_cast<jint>(static_cast<uint32_t>(i) * 2654435761u);  // every byte varies
        }
        return ints;
    }

    static int countOf(const Events& events, const std::string& name) {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }

    // What a session leaves behind once it is gone: nothing started, nothing alive (the fake's own
    // references to the last sample are dropped first, and must be the last ones).
    void expectNothingLeft() {
        // Must come before the live-object count, because the references the fake keeps would hold
        // the last sample and its buffer alive. When no sample is kept, the answer is {0, 0} as
        // well.
        EXPECT_EQ(fakemedia::dropKept(), (std::pair<ULONG, ULONG>{0, 0}));
        // A leaked entry of the session's would make this thread's next one answer something other
        // than S_OK.
        EXPECT_TRUE(outsideCom());
#ifndef _WIN32
        EXPECT_EQ(standins::mfStarts(), 0);
        EXPECT_EQ(standins::liveObjects(), 0);
#endif
    }
};

TEST_F(Recorder, FormatOf640x480ReachesTheWriterWholeAndEndsInOrder) {
    // A space, an accented letter and two ideographs: a path that went through a narrow code page
    // on its way would arrive changed.
    const std::u16string path = u"C:\\clips\\r\u00e9el \u6f14\u793a.mp4";
    const jlong handle = create(640, 480, 30, 4000000, path);
    ASSERT_EQ(thrown(), "");
    ASSERT_NE(handle, 0);

    const fakemedia::WriterRecord rec = fakemedia::record();
    EXPECT_EQ(rec.path, path);
    // Media Foundation packs such pairs into 64 bits with the first number in the upper half:
    // 640x480 is 0x00000280000001E0, and 30 frames over 1 second is 0x0000001E00000001.
    const UINT64 size = (UINT64{640} << 32) | 480, rate = (UINT64{30} << 32) | 1, square = (UINT64{1} << 32) | 1;
    // Both optionals are dereferenced below, so the test has to stop here if either type never
    // reached the writer.
    ASSERT_TRUE(rec.output && rec.input);
    // The eight are every field listed here except the stride, which belongs to uncompressed
    // frames. A ninth attribute would fail the count even though no field shows it.
    expectType(*rec.output, {.count = 8,
                             .major = MFMediaType_Video,
                             .subtype = MFVideoFormat_H264,
                             .bitrate = 4000000,
                             .interlace = 2,
                             .profile = 77,
                             .stride = std::nullopt,
                             .frameSize = size,
                             .frameRate = rate,
                             .aspect = square});
    // The stride is 640 pixels of 4 bytes, 2560. It is positive, so the rows run from top to
    // bottom, which is why the bytes can be compared with the ints in order below.
    expectType(*rec.input, {.count = 7,
                            .major = MFMediaType_Video,
                            .subtype = MFVideoFormat_RGB32,
                            .bitrate = std::nullopt,
                            .interlace = 2,
                            .profile = std::nullopt,
                            .stride = 2560,
                            .frameSize = size,
                            .frameRate = rate,
                            .aspect = square});
    EXPECT_EQ(rec.inputStream, fakemedia::kFakeStreamIndex);

    const std::vector<jint> ints = pattern(640 * 480);
    // Sample times are in units of 100 ns, 10000 to the millisecond, so 40 ms must arrive as
    // 400000 and 33 ms as 330000.
    write(handle, jni.intArray(ints), 40, 33);
    ASSERT_EQ(thrown(), "");
    const fakemedia::WriterRecord after = fakemedia::record();
    ASSERT_EQ(after.samples.size(), 1u);
    const fakemedia::SampleRecord& s = after.samples[0];
    EXPECT_EQ(s.stream, fakemedia::kFakeStreamIndex);
    EXPECT_EQ(s.time, 400000);
    EXPECT_EQ(s.duration, 330000);
    EXPECT_EQ(s.buffers, 1u);
    // 640 x 480 pixels of 4 bytes each. The size is asserted first because the memcmp relies on
    // it.
    ASSERT_EQ(s.bytes.size(), 1228800u);
    EXPECT_EQ(std::memcmp(s.bytes.data(), ints.data(), s.bytes.size()), 0);  // B, G, R, A as the ints lie
    // Checked while the session is still open, so references released only at tear-down would not
    // pass.
    EXPECT_EQ(fakemedia::dropKept(), (std::pair<ULONG, ULONG>{0, 0}));       // the session let go of both

    finalize(handle);
    release(handle);
    EXPECT_EQ(thrown(), "");
    // Only the expected list needs filtering, as the real calls under Wine add nothing to the log.
    // Tear-down mirrors start-up: the writer goes before Media Foundation, and Media Foundation
    // before COM.
    EXPECT_EQ(fakemedia::events(), visible({"CoInitializeEx", "MFStartup", "writer.create", "writer.AddStream",
                                            "writer.SetInputMediaType", "writer.BeginWriting", "writer.WriteSample",
                                            "writer.Finalize", "writer.release", "MFShutdown", "CoUninitialize"}));
    expectNothingLeft();
}

TEST_F(Recorder, InvalidFormatsFailBeforeAnyComOrMediaFoundationCall) {
    // Each row spoils one value of a good format: an odd width, a zero height, an odd height, a
    // zero width, no frame rate and no bitrate.
    struct Case {
        jint width, height, fps, bitrate;
    } cases[] = {{641, 480, 30, 4000000}, {640, 0, 30, 4000000},  {640, 481, 30, 4000000},
                 {0, 480, 30, 4000000},   {640, 480, 0, 4000000}, {640, 480, 30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " fps " + std::to_string(c.fps) +
                     " bitrate " + std::to_string(c.bitrate));
        EXPECT_EQ(create(c.width, c.height, c.fps, c.bitrate), 0);
        EXPECT_EQ(thrown(), reelwriter::kInvalidVideoFormat);
        // The log is not reset between rows, so it has to stay empty through all of them.
        EXPECT_EQ(fakemedia::events(), Events{});
    }
    expectNothingLeft();
}

TEST_F(Recorder, PathsThatCannotBeReadFailTheCreate) {
    // Called directly because the create helper always makes a string and cannot pass a null path.
    EXPECT_EQ(Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeCreate(
                  jni.env(), nullptr, nullptr, 640, 480, 30, 4000000),
              0);
    EXPECT_EQ(thrown(), "MF_VIDEO_ERROR stage=create reason=null_output_path");

    jni.failStringChars = true;  // the JVM's own error is pending, then replaced
    EXPECT_EQ(create(), 0);
    EXPECT_EQ(thrown(), "MF_VIDEO_ERROR stage=create reason=path_access_failed");
    // JNI allows few calls while an exception is pending, so the session has to clear the JVM's
    // error before it looks up and throws its own.
    EXPECT_EQ(jni.callsWithExceptionPending, 0);
    EXPECT_EQ(fakemedia::events(), Events{});
}

TEST_F(Recorder, FrameChecksAndTimes) {
    constexpr jlong kMax = reelwriter::kMaxTimeMs;
    // This is LLONG_MAX / 10000 rounded down. Times 10000 it gives 9223372036854770000, which
    // still fits; one millisecond more would overflow a signed 64-bit time.
    static_assert(kMax == 922337203685477);
    enum Pixels { Exact, Null, OneShort, OneOver };
    struct Case {
        const char* what;
        Pixels pixels;
        jlong time, duration;
        const char* error;  // nullptr: written, with the times ×10000
    } cases[] = {
        {"40 ms for 33 ms", Exact, 40, 33, nullptr},
        {"time 0", Exact, 0, 1, nullptr},
        {"the largest time and duration", Exact, kMax, kMax, nullptr},
        {"duration 0", Exact, 40, 0, reelwriter::kInvalidTimestamp},
        {"negative duration", Exact, 40, -33, reelwriter::kInvalidTimestamp},
        {"negative time", Exact, -1, 33, reelwriter::kInvalidTimestamp},
        {"time one above the largest", Exact, kMax + 1, 33, reelwriter::kInvalidTimestamp},
        {"time Long.MAX_VALUE", Exact, LLONG_MAX, 33, reelwriter::kInvalidTimestamp},
        {"duration one above the largest", Exact, 40, kMax + 1, reelwriter::kInvalidTimestamp},
        {"duration Long.MAX_VALUE", Exact, 40, LLONG_MAX, reelwriter::kInvalidTimestamp},
        {"null pixels", Null, 40, 33, reelwriter::kInvalidPixelCount},
        {"null pixels win over a bad time", Null, -1, 0, reelwriter::kInvalidPixelCount},
        {"one int short", OneShort, 40, 33, reelwriter::kInvalidPixelCount},
        {"one int over", OneOver, 40, 33, reelwriter::kInvalidPixelCount},
    };
    // A 4x2 frame has 8 pixels, so the rows below pass 7, 8 or 9 ints.
    const jlong handle = create(4, 2);
    ASSERT_NE(handle, 0);
    size_t written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t count = c.pixels == OneShort ? 7 : c.pixels == OneOver ? 9 : 8;
        jintArray pixels = c.pixels == Null ? nullptr : jni.intArray(pattern(count));
        const int copiesBefore = jni.arrayRegionCopies;
        write(handle, pixels, c.time, c.duration);
        const fakemedia::WriterRecord rec = fakemedia::record();
        if (c.error == nullptr) {
            EXPECT_EQ(thrown(), "");
            // The macro evaluates its arguments once, so written goes up by one per accepted frame
            // and serves as the unchanged count for the refused ones.
            ASSERT_EQ(rec.samples.size(), ++written);
            // Cannot overflow here, because the accepted rows stop at kMax.
            EXPECT_EQ(rec.samples.back().time, c.time * 10000);
            EXPECT_EQ(rec.samples.back().duration, c.duration * 10000);
        } else {
            EXPECT_EQ(thrown(), c.error);
            EXPECT_EQ(rec.samples.size(), written);
            EXPECT_EQ(jni.arrayRegionCopies, copiesBefore);  // refused before the pixels are copied
        }
    }
    release(handle);
}

TEST_F(Recorder, AJavaErrorDuringTheCopyStaysPendingAndNothingIsWritten) {
    const jlong handle = create(4, 2);
    jni.failArrayRegion = true;
    write(handle, jni.intArray(pattern(8)), 40, 33);
    // Read directly and not through thrown(), which expects an IllegalStateException; the session
    // must pass on the JVM's own error.
    EXPECT_EQ(jni.pendingClass, "java/lang/OutOfMemoryError");
    EXPECT_EQ(countOf(fakemedia::events(), "writer.WriteSample"), 0);
    // Cleared by hand so that the release below is not called with an exception pending.
    jni.pendingClass.clear();
    jni.failArrayRegion = false;
    release(handle);
    expectNothingLeft();
}

TEST_F(Recorder, EveryFailingStageNamesItselfAndLeavesNothingBehind) {
    enum Phase { Create, Write, Finalize };
    struct Case {
        const char* stage;
        const char* call;
        // Counts calls of that name across both media types. The output type makes SetGUID calls 1
        // and 2 and the input type 3 and 4, so adding or reordering a setter in the session shifts
        // the rows after it.
        int nth;
        Phase phase;
        bool writerCall;  // a stage of the fake writer, failing under Wine too
    } cases[] = {
        {"co_initialize", "CoInitializeEx", 1, Create, false},
        {"mf_startup", "MFStartup", 1, Create, false},
        {"sink_writer_create", "MFCreateSinkWriterFromURL", 1, Create, true},
        {"output_type_create", "MFCreateMediaType", 1, Create, false},
        {"output_type_major", "SetGUID", 1, Create, false},
        {"output_type_subtype", "SetGUID", 2, Create, false},
        {"output_type_bitrate", "SetUINT32", 1, Create, false},
        {"output_type_interlace", "SetUINT32", 2, Create, false},
        {"output_type_profile", "SetUINT32", 3, Create, false},
        {"output_type_size", "SetUINT64", 1, Create, false},
        {"output_type_fps", "SetUINT64", 2, Create, false},
        {"output_type_aspect", "SetUINT64", 3, Create, false},
        {"sink_writer_add_stream", "AddStream", 1, Create, true},
        {"input_type_create", "MFCreateMediaType", 2, Create, false},
        {"input_type_major", "SetGUID", 3, Create, false},
        {"input_type_subtype", "SetGUID", 4, Create, false},
        {"input_type_interlace", "SetUINT32", 4, Create, false},
        {"input_type_stride", "SetUINT32", 5, Create, false},
        {"input_type_size", "SetUINT64", 4, Create, false},
        {"input_type_fps", "SetUINT64", 5, Create, false},
        {"input_type_aspect", "SetUINT64", 6, Create, false},
        {"input_type_set", "SetInputMediaType", 1, Create, true},
        {"begin_writing", "BeginWriting", 1, Create, true},
        {"buffer_create", "MFCreateMemoryBuffer", 1, Write, false},
        {"buffer_lock", "Lock", 1, Write, false},
        {"buffer_unlock", "Unlock", 1, Write, false},
        {"buffer_length", "SetCurrentLength", 1, Write, false},
        {"sample_create", "MFCreateSample", 1, Write, false},
        {"sample_add_buffer", "AddBuffer", 1, Write, false},
        {"sample_time", "SetSampleTime", 1, Write, false},
        {"sample_duration", "SetSampleDuration", 1, Write, false},
        {"write_sample", "WriteSample", 1, Write, true},
        {"finalize", "Finalize", 1, Finalize, true},
    };
    uint32_t n = 0;
    for (const Case& c : cases) {
        // Each row gets its own failing code, so a message cannot pass with another row's: the
        // third expects 0x80BE0003. The number goes up before the skip below, because the
        // tear-down check relies on it being the row's position, under Wine too.
        const HRESULT hr = static_cast<HRESULT>(0x80BE0000u + ++n);
        if (!kStandins && !c.writerCall) {
            continue;
        }
        SCOPED_TRACE(c.stage);
        // Drops the log and any staged failure of the previous row; the tail check needs a log of
        // this session alone.
        resetFakes();
        const std::string expected = std::string("MF_VIDEO_ERROR stage=") + c.stage + " hresult=" + hex8(hr);
        if (c.phase == Create) {
            fakemedia::failAt(c.call, c.nth, hr);
            EXPECT_EQ(create(), 0);
            EXPECT_EQ(thrown(), expected);
            // Undone in the order writer, Media Foundation, COM, as far as each had been reached.
            const Events events = fakemedia::events();
            Events tail;
            // The first three rows must keep their places for these conditions. Row 1 fails in
            // CoInitializeEx and undoes nothing, row 2 undoes COM only, and row 3 ends with
            // writer.create, MFShutdown, CoUninitialize because no writer exists to release. From
            // row 4 on, the writer is released first.
            if (n >= 3) tail.push_back(n == 3 ? "writer.create" : "writer.release");
            if (n >= 3) tail.push_back("MFShutdown");
            if (n >= 2) tail.push_back("CoUninitialize");
            if (n == 1) tail.push_back("CoInitializeEx");
            tail = visible(tail);
            // Keeps the iterator below from starting before the beginning of a log that is too
            // short.
            ASSERT_GE(events.size(), tail.size());
            EXPECT_EQ(Events(events.end() - static_cast<long>(tail.size()), events.end()), tail);
        } else {
            const jlong handle = create(4, 2);
            ASSERT_NE(handle, 0);
            // Staged after the create, so that the session is whole before the chosen call fails.
            fakemedia::failAt(c.call, c.nth, hr);
            if (c.phase == Write) {
                write(handle, jni.intArray(pattern(8)), 40, 33);
                EXPECT_EQ(thrown(), expected);
                EXPECT_TRUE(fakemedia::record().samples.empty());
                // Buffer and sample released on the failing path.
                EXPECT_EQ(fakemedia::dropKept(), (std::pair<ULONG, ULONG>{0, 0}));
#ifndef _WIN32
                // Zero even with the session open: the media types were let go after the create,
                // and the fake's own references were dropped just above.
                EXPECT_EQ(standins::liveObjects(), 0);
#endif
                // The staged failure fires once, so the same call succeeds this time.
                write(handle, jni.intArray(pattern(8)), 80, 33);  // the session stays writable
                EXPECT_EQ(thrown(), "");
                EXPECT_EQ(fakemedia::record().samples.size(), 1u);
            } else {
                finalize(handle);
                EXPECT_EQ(thrown(), expected);
            }
            release(handle);
        }
        // Run for every row, since a leftover entry or object would otherwise be blamed on the
        // next one.
        expectNothingLeft();
    }
}

TEST_F(Recorder, FinalizeRunsOnceAndAFailedOneCanBeRepeated) {
    const jlong handle = create(4, 2);
    fakemedia::failAt("Finalize", 1, static_cast<HRESULT>(0x80004005));
    finalize(handle);
    EXPECT_EQ(thrown(), "MF_VIDEO_ERROR stage=finalize hresult=0x80004005");
    // A failed finalize must not mark the session finished, or this frame would be refused as
    // already finalized.
    write(handle, jni.intArray(pattern(8)), 0, 33);  // still writable
    EXPECT_EQ(thrown(), "");

    finalize(handle);
    // The repeat is silent: it throws nothing and does not reach the writer.
    finalize(handle);
    EXPECT_EQ(thrown(), "");
    EXPECT_EQ(countOf(fakemedia::events(), "writer.Finalize"), 2);  // the failed one and one success

    write(handle, jni.intArray(pattern(8)), 40, 33);
    EXPECT_EQ(thrown(), reelwriter::kAlreadyFinalized);
    // The one sample is the frame written between the failed finalize and the successful one.
    EXPECT_EQ(fakemedia::record().samples.size(), 1u);
    release(handle);
}

TEST_F(Recorder, AThreadAlreadyInTheMultithreadedApartmentKeepsItsOwnEntry) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    const jlong handle = create(4, 2);  // its CoInitializeEx answers S_FALSE, which still owes a CoUninitialize
    ASSERT_EQ(thrown(), "");
    release(handle);
    // The entries go 1 for the test, 2 with the session, 1 after its release and 2 with this
    // probe. S_OK here would mean the session had given back an entry that was not its own.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);  // ours stands, theirs is gone
    // Two are owed, one for the test's first entry and one for the probe; an entry left by the
    // session would then show in expectNothingLeft.
    CoUninitialize();
    CoUninitialize();
    expectNothingLeft();
}

#ifndef _WIN32
TEST_F(Recorder, ALockedBufferShorterThanAFrameIsUnlockedAndRefused) {
    const jlong handle = create(4, 2);
    // The frame needs 8 x 4 = 32 bytes and the lock now reports 31, the closest miss there is.
    standins::shortenLocks(1);
    write(handle, jni.intArray(pattern(8)), 40, 33);
    EXPECT_EQ(thrown(), reelwriter::kBufferTooSmall);
    EXPECT_EQ(countOf(fakemedia::events(), "writer.WriteSample"), 0);
    release(handle);
    // The refusal happens between Lock and Unlock, so this shows that the early way out unlocks
    // too. It has to follow the write, as a buffer is counted only when it is destroyed.
    EXPECT_EQ(standins::buffersDestroyedLocked(), 0);
    expectNothingLeft();
}
#endif

}  // namespace
