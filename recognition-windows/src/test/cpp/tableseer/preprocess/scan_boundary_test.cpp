// The three scan natives against a fake JNIEnv: handle 0, the failure conversions, and that no JNI call
// runs with an exception pending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_jni.h"
#include "session.h"
#include "tableseer/failure_points.h"
#include "test_frame.h"

extern "C" {
// The natives are declared by hand. With C linkage the symbol name carries no parameter types, so
// a list that differs from the definition would still link and then pass wrong arguments; change
// both together.
JNIEXPORT jobject JNICALL
Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeDetectHandColorCandidates(
    JNIEnv*, jclass, jlong, jlong, jlong, jdoubleArray, jboolean, jint, jint, jint, jint, jint, jint, jobjectArray,
    jintArray);
JNIEXPORT jobject JNICALL
Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeDetectSpecialAreaRegions(
    JNIEnv*, jclass, jlong, jlong, jlong, jstring, jstring, jdoubleArray);
JNIEXPORT jobject JNICALL
Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeDetectWhiteComponentConnections(
    JNIEnv*, jclass, jlong, jlong, jlong, jdoubleArray, jobjectArray, jdoubleArray);
}

namespace {

using tableseer::ActiveRegionSession;

constexpr const char* kIllegalState = "java/lang/IllegalStateException";
constexpr const char* kPackage = "com/zunth/recognition/core/preprocess/";

struct Fixture : ::testing::Test {
    fakejni::Env fake;
    ActiveRegionSession session;
    // The natives take the session as its address in a jlong. It stays valid because the session
    // is a member of the fixture and lives as long as the test.
    jlong handle = static_cast<jlong>(reinterpret_cast<intptr_t>(&session));

    // One white block and one red block, 2 pixels apart, give the scans something to find in a
    // single update.
    Fixture() {
        tableseer::TestFrame f(80, 40);
        f.white({10, 10, 30, 30});
        f.fill({32, 10, 40, 30}, 230, 20, 20);
        tableseer::PreprocessUpdateConfig config;
        config.gridCells = 40;
        tableseer::updateSession(session, f.data(), f.width, f.height, f.stride, 1, 100, config, {});
    }
    // Runs after every test, even one that stopped at a failed assertion, because failure points
    // are armed outside the fixture and would otherwise outlive it.
    ~Fixture() override { tableseer::armFailurePoint("", 0); }

    jdoubleArray whole() { return fake.doubleArray({0, 0, 1, 1}); }

    // The rule is passed without names unless a test hands in an array, which it does to reach the
    // decoding of strings.
    jobject hand(jlong h, jobjectArray names = nullptr) {
        return Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeDetectHandColorCandidates(
            fake.env(), nullptr, h, 1, 2, whole(), JNI_FALSE, 6, 2, 4, 2, 2, 4, names,
            fake.intArray({200, 255, 0, 80, 0, 80, -1, -1, -1, 0}));
    }
    jobject special(jlong h, jstring area, jstring kind) {
        return Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeDetectSpecialAreaRegions(
            fake.env(), nullptr, h, 1, 2, area, kind, whole());
    }
    jobject white(jlong h) {
        return Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeDetectWhiteComponentConnections(
            fake.env(), nullptr, h, 1, 2, whole(), fake.objectArray({fake.utf8String("all")}), whole());
    }
    // Checks the pending exception and then clears its class, so that the next native call in the
    // same test starts without one. The counter isn't reset, so it covers all JNI calls made in
    // the test so far. An empty message skips the text check.
    void expectPending(const std::string& cls, const std::string& message) {
        EXPECT_EQ(fake.pendingClass, cls);
        if (!message.empty()) {
            EXPECT_EQ(fake.pendingMessage, message);
        }
        EXPECT_EQ(fake.callsWithExceptionPending, 0);
        fake.pendingClass.clear();
    }
};

TEST_F(Fixture, HandleZeroTouchesNothing) {
    EXPECT_EQ(hand(0), nullptr);
    EXPECT_EQ(special(0, nullptr, nullptr), nullptr);
    EXPECT_EQ(white(0), nullptr);
    EXPECT_FALSE(fake.exceptionPending());
    // No class was looked up, so the natives return on handle 0 before they prepare any result.
    EXPECT_TRUE(fake.foundClasses.empty());
}

TEST_F(Fixture, ScansBuildTheirResults) {
    jobject h = hand(handle);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fake.value(h)->className, std::string(kPackage) + "HandColorBootstrapScanResult");
    // A null region kind is accepted and still yields a frame.
    jobject s = special(handle, fake.utf8String("zone"), nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(fake.value(s)->className, std::string(kPackage) + "PreprocessFrame");
    jobject w = white(handle);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(fake.value(w)->className, std::string(kPackage) + "WhiteComponentConnectionFrame");
    EXPECT_FALSE(fake.exceptionPending());
    EXPECT_EQ(fake.callsWithExceptionPending, 0);
}

TEST_F(Fixture, FailuresInsideTheScansBecomeIllegalState) {
    // The three scans carry different messages, so a conversion wired to the wrong scan would
    // show. Each call must return null together with the exception.
    tableseer::armFailurePoint("hand.rule", 1);
    EXPECT_EQ(hand(handle), nullptr);
    expectPending(kIllegalState, "native hand color scan failed");
    tableseer::armFailurePoint("special.scan", 1);
    EXPECT_EQ(special(handle, nullptr, nullptr), nullptr);
    expectPending(kIllegalState, "native special area preprocess failed");
    tableseer::armFailurePoint("white.scan", 1);
    EXPECT_EQ(white(handle), nullptr);
    expectPending(kIllegalState, "native white component scan failed");

    // An unreadable rule name is a decoding failure of the hand scan.
    fake.failStringChars = true;
    EXPECT_EQ(hand(handle, fake.objectArray({fake.utf8String("skin")})), nullptr);
    expectPending(kIllegalState, "native hand color scan failed");
}

TEST_F(Fixture, UnreadableKindsCountAsEmpty) {
    // In contrast to rule names, these two strings are not worth a failure: the scan goes on
    // without their text.
    fake.failStringChars = true;
    jobject frame = special(handle, fake.utf8String("zone"), fake.utf8String("kind"));
    ASSERT_NE(frame, nullptr);
    // Two attempts show that the second string is read even though the first one failed, and the
    // counter below that the first exception was cleared before that.
    EXPECT_EQ(fake.stringCharGets, 2);
    EXPECT_FALSE(fake.exceptionPending());
    EXPECT_EQ(fake.callsWithExceptionPending, 0);
}

TEST_F(Fixture, MissingResultClassesLeaveTheLookupErrorPending) {
    // Takes away one class per turn and calls all three natives. Only the native whose results
    // need the class may fail; the other two must still deliver.
    for (const char* cls : {"HandColorBootstrapScanMetrics", "HandColorCandidateComponent", "PreprocessFrame",
                            "PreprocessRegion", "WhiteComponentConnectionSummary", "WhiteComponentConnectionFrame"}) {
        SCOPED_TRACE(cls);
        fake.missingClasses = {std::string(kPackage) + cls};
        jobject h = hand(handle);
        // The error is copied and cleared before the next call, because an exception left pending
        // would be blamed on the next native.
        const std::string handError = fake.pendingClass;
        fake.pendingClass.clear();
        jobject s = special(handle, nullptr, nullptr);
        const std::string specialError = fake.pendingClass;
        fake.pendingClass.clear();
        jobject w = white(handle);
        const std::string whiteError = fake.pendingClass;
        fake.pendingClass.clear();
        // rfind with position 0 tests for a prefix: "PreprocessRegion" belongs to the special-area
        // scan, so there only specialError is expected.
        const bool handNeeds = std::string(cls).rfind("Hand", 0) == 0;
        const bool specialNeeds = std::string(cls).rfind("Preprocess", 0) == 0;
        const bool whiteNeeds = std::string(cls).rfind("White", 0) == 0;
        EXPECT_EQ(h == nullptr, handNeeds);
        // A failed lookup keeps its own NoClassDefFoundError and isn't turned into an
        // IllegalStateException.
        EXPECT_EQ(handError, handNeeds ? "java/lang/NoClassDefFoundError" : "");
        EXPECT_EQ(s == nullptr, specialNeeds);
        EXPECT_EQ(specialError, specialNeeds ? "java/lang/NoClassDefFoundError" : "");
        EXPECT_EQ(w == nullptr, whiteNeeds);
        EXPECT_EQ(whiteError, whiteNeeds ? "java/lang/NoClassDefFoundError" : "");
        EXPECT_EQ(fake.callsWithExceptionPending, 0);
    }
}

TEST_F(Fixture, FailedJavaAllocationInTheWhiteBuilderIsClearedAndReported) {
    for (const char* cls :
         {"java/util/ArrayList", "com/zunth/recognition/core/preprocess/WhiteComponentConnectionSummary",
          "com/zunth/recognition/core/preprocess/WhiteComponentConnectionFrame"}) {
        SCOPED_TRACE(cls);
        // Here the lookup succeeds and creating the object fails. The native must clear that
        // exception before it raises its own, since raising one counts as a JNI call with an
        // exception pending.
        fake.failNewObjectOf = {cls};
        EXPECT_EQ(white(handle), nullptr);
        expectPending(kIllegalState, "native white component scan failed");
    }
}

}  // namespace
