// nativeUpdate against a fake JNIEnv: argument checks, the one release of the pixel bytes on every path, and
// the conversion of failures into the two exceptions.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "tableseer/failure_points.h"

extern "C" {
JNIEXPORT jlong JNICALL
Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeCreate(JNIEnv*, jclass);
JNIEXPORT void JNICALL
Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeRelease(JNIEnv*, jclass, jlong);
JNIEXPORT jobject JNICALL Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeUpdate(
    JNIEnv*, jclass, jlong, jbyteArray, jint, jint, jint, jlong, jlong, jint, jdouble, jdouble, jdouble, jint, jint,
    jdouble, jint, jint, jint, jint, jint, jboolean, jint, jboolean, jintArray, jdoubleArray, jintArray, jobjectArray,
    jintArray);
}

namespace {

constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char* kIllegalState = "java/lang/IllegalStateException";

// Gives a test its own fake and native session. The fake must stay declared before the handle,
// because members are initialised in that order and creating the handle already uses fake.env().
struct Fixture : ::testing::Test {
    fakejni::Env fake;
    jlong handle = Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeCreate(
        fake.env(), nullptr);
    jobjectArray names = nullptr;

    ~Fixture() override {
        // The armed site is a process-wide global, so one that was not reached would otherwise
        // fire in a later test.
        tableseer::armFailurePoint("", 0);
        Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeRelease(fake.env(),
                                                                                                     nullptr, handle);
    }

    // Varies just the handle and the frame's geometry; the settings are fixed. The names array is
    // null unless a test fills it before calling.
    jobject update(jlong h, jbyteArray pixels, jint width, jint height, jint stride) {
        return Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeUpdate(
            fake.env(), nullptr, h, pixels, width, height, stride, 1, 1000, 378, 5, 3, 0.5, 0, 35, 0.4, 3, 8, 32, 2, 0,
            JNI_TRUE, 1, JNI_TRUE, nullptr, nullptr, nullptr, names, nullptr);
    }
};

TEST_F(Fixture, BadFramesAreRefusedWithoutTouchingThePixels) {
    // Rows aim at one condition at a time. A stride of 15 needs 30 of the 32 bytes, so the length
    // is enough and the stride alone is at fault. In 32 bits, 1073741823 x 4 would wrap to -4 and
    // pass as below the stride, and INT_MAX x INT_MAX would wrap to 1 and fit in 64 bytes, so the
    // checks need wider arithmetic.
    struct Case {
        const char* what;
        bool zeroHandle;
        bool nullPixels;
        jint width, height, stride;
        size_t bytes;
    } cases[] = {
        {"handle 0", true, false, 4, 2, 16, 32},
        {"null pixels", false, true, 4, 2, 16, 32},
        {"width 0", false, false, 0, 2, 16, 32},
        {"negative height", false, false, 4, -2, 16, 32},
        {"stride below width x 4", false, false, 4, 2, 15, 32},
        {"one byte short", false, false, 4, 2, 16, 31},
        {"width x 4 overflows", false, false, INT_MAX / 2, 1, INT_MAX, 64},
        {"height x stride beyond any array", false, false, 1, INT_MAX, INT_MAX, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one fake, so the last row's exception is cleared; otherwise a row that
        // threw nothing could still match it.
        fake.pendingClass.clear();
        const int gets = fake.arrayElementGets;
        jbyteArray pixels = c.nullPixels ? nullptr : fake.byteArray(std::vector<jbyte>(c.bytes, 7));
        EXPECT_EQ(update(c.zeroHandle ? 0 : handle, pixels, c.width, c.height, c.stride), nullptr);
        EXPECT_EQ(fake.pendingClass, kIllegalArgument);
        EXPECT_EQ(fake.pendingMessage, "invalid native preprocess frame");
        // An unchanged count shows that the refusal came before the array elements were asked for.
        EXPECT_EQ(fake.arrayElementGets, gets);
    }
}

TEST_F(Fixture, ExactStrideAndLengthPass) {
    // The frame passes its checks and reaches the result builder, whose classes this fake provides.
    jobject frame = update(handle, fake.byteArray(std::vector<jbyte>(32)), 4, 2, 16);
    EXPECT_NE(frame, nullptr);
    EXPECT_FALSE(fake.exceptionPending());
    EXPECT_EQ(fake.arrayElementReleases, 1);
    // JNI_ABORT frees the elements without copying them back into the Java array.
    EXPECT_EQ(fake.releaseModes.back(), JNI_ABORT);
    EXPECT_EQ(fake.callsWithExceptionPending, 0);
}

TEST_F(Fixture, InjectedFailureReleasesThePixelsOnceAndThrowsIllegalState) {
    // The sites share one session, so after a failed update the next call must still get as far as
    // its own site.
    for (const char* site : {"update.layout", "update.classify", "update.regions", "update.tracked"}) {
        SCOPED_TRACE(site);
        fake.pendingClass.clear();
        fake.arrayElementGets = fake.arrayElementReleases = 0;
        fake.releaseModes.clear();
        // With nth 1 the first pass through the site throws std::bad_alloc, which must reach Java
        // as an IllegalStateException and not leave the native call as a C++ exception.
        tableseer::armFailurePoint(site, 1);
        EXPECT_EQ(update(handle, fake.byteArray(std::vector<jbyte>(32)), 4, 2, 16), nullptr);
        EXPECT_EQ(fake.pendingClass, kIllegalState);
        EXPECT_EQ(fake.pendingMessage, "native preprocess update failed");
        EXPECT_EQ(fake.arrayElementGets, 1);
        EXPECT_EQ(fake.arrayElementReleases, 1);
        EXPECT_EQ(fake.releaseModes, std::vector<jint>{JNI_ABORT});
    }
}

TEST_F(Fixture, PixelsTheJvmCannotGiveOutLeaveItsErrorPending) {
    fake.failArrayElements = true;
    EXPECT_EQ(update(handle, fake.byteArray(std::vector<jbyte>(32)), 4, 2, 16), nullptr);
    EXPECT_EQ(fake.pendingClass, "java/lang/OutOfMemoryError");
    // No elements were handed out, so there is nothing to release.
    EXPECT_EQ(fake.arrayElementReleases, 0);
}

TEST_F(Fixture, UnreadableRingNameStopsDecodingAndThrowsIllegalState) {
    names = fake.objectArray({fake.utf8String("red"), fake.utf8String("blue")});
    fake.failStringChars = true;
    EXPECT_EQ(update(handle, fake.byteArray(std::vector<jbyte>(32)), 4, 2, 16), nullptr);
    EXPECT_EQ(fake.pendingClass, kIllegalState);
    EXPECT_EQ(fake.stringCharGets, 1);  // the second name is never asked for
    // Names are decoded before the pixels are taken, so this failure has no pixels to give back.
    EXPECT_EQ(fake.arrayElementGets, 0);
    EXPECT_EQ(fake.callsWithExceptionPending, 0);
}

TEST_F(Fixture, MissingResultClassLeavesTheLookupErrorPending) {
    fake.missingClasses.insert("com/zunth/recognition/core/preprocess/PreprocessFrame");
    EXPECT_EQ(update(handle, fake.byteArray(std::vector<jbyte>(32)), 4, 2, 16), nullptr);
    // The JVM's own error has to survive; replacing it with IllegalStateException would hide which
    // class was missing.
    EXPECT_EQ(fake.pendingClass, "java/lang/NoClassDefFoundError");
    EXPECT_EQ(fake.arrayElementReleases, 1);
    EXPECT_EQ(fake.callsWithExceptionPending, 0);
}

}  // namespace
