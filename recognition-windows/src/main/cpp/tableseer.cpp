// JNI boundary of tableseer: frame preprocessing sessions, card ROI detection and the model passphrase.
// Every export decodes its arguments, calls the core and converts the result; failures are converted here,
// exactly once, and nothing unwinds into the JVM.
#include <jni.h>

#include <cstdint>
#include <new>
#include <vector>

#include "jni_support.h"
#include "tableseer/binding/jni_decode.h"
#include "tableseer/binding/jni_results.h"
#include "tableseer/binding/scan_results.h"
#include "tableseer/preprocess/session.h"
#include "tableseer/preprocess/special_area_scan.h"
#include "tableseer/roi/detect.h"
#include "tableseer/roi/model_passphrase.h"

using tableseer::ActiveRegionSession;

namespace {

// This text goes out as an illegal argument, before any work starts; the four below go out as an
// illegal state, through the failure policies.
constexpr const char* kBadFrame = "invalid native preprocess frame";
constexpr const char* kUpdateFailed = "native preprocess update failed";
constexpr const char* kHandScanFailed = "native hand color scan failed";
constexpr const char* kSpecialAreaFailed = "native special area preprocess failed";
constexpr const char* kWhiteScanFailed = "native white component scan failed";

// The failures of an update or a scan: a JNI lookup or allocation that failed while the result was being
// built leaves the JVM's own error to the caller; every other failure becomes `message`.
struct ResultFailures {
    const char* message;
    // Held by reference because the policy is constructed before the work runs: the lambda sets
    // the caller's flag later, and a copy would stay false.
    const bool& building;

    // Before the flag is set, a Java error from decoding arguments or from the core's run is
    // reported as `message`. Afterwards nothing is thrown here, so an error such as a failed
    // allocation reaches the caller as the JVM raised it.
    void javaPending(JNIEnv* env) const {
        if (!building) {
            jni::throwIllegalState(env, message);
        }
    }
    void unknown(JNIEnv* env) const { jni::throwIllegalState(env, message); }
};

// Every failure becomes `message`.
struct Failure {
    const char* message;

    void unknown(JNIEnv* env) const { jni::throwIllegalState(env, message); }
};

// The handle is the pointer made by nativeCreate, carried in a jlong and passed through intptr_t
// to get the platform's pointer width. Zero becomes a null pointer, so callers that dereference
// the result test the handle first.
ActiveRegionSession* sessionFrom(jlong handle) {
    return reinterpret_cast<ActiveRegionSession*>(static_cast<intptr_t>(handle));
}

// The null and size tests come first because GetArrayLength needs a real array and the later
// arithmetic expects positive sizes.
bool frameIsValid(JNIEnv* env, jlong handle, jbyteArray pixels, jint width, jint height, jint stride) {
    if (handle == 0 || pixels == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    // A pixel takes four bytes, so a width of 1920 needs a stride of at least 7680. A larger
    // stride is accepted as row padding, and a product that could not be formed makes the frame
    // invalid.
    const auto rowBytes = jni::checkedProduct(width, 4);
    if (!rowBytes || stride < *rowBytes) {
        return false;
    }
    // The length is tested against the stride, not the bare row bytes, so the last row's padding
    // counts too.
    return jni::lengthCovers(env->GetArrayLength(pixels), height, stride);
}

}  // namespace

extern "C" {

// ---- preprocessing session -----------------------------------------------------------------------------

JNIEXPORT jlong JNICALL
Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeCreate(JNIEnv*, jclass) {
    // A failed allocation gives a null pointer and so handle 0, which the other entry points
    // accept without dereferencing it.
    auto* session = new (std::nothrow) ActiveRegionSession();
    return static_cast<jlong>(reinterpret_cast<intptr_t>(session));
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeRelease(
    JNIEnv*, jclass, jlong handle) {
    // Deleting null does nothing, so handle 0 needs no test. A real handle may be released once
    // and must not be used by any call afterwards, since each of them dereferences it.
    delete sessionFrom(handle);
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeReset(
    JNIEnv*, jclass, jlong handle) {
    if (handle != 0) {
        tableseer::resetSession(*sessionFrom(handle));
    }
}

JNIEXPORT jobject JNICALL Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeUpdate(
    JNIEnv* env, jclass, jlong handle, jbyteArray pixels, jint width, jint height, jint stride, jlong frameRef,
    jlong timeMs, jint gridCells, jdouble staleAfterSeconds, jdouble shortStaleAfterSeconds, jdouble whiteHoldSeconds,
    jint /*reservedIntA*/, jint minRegionCells, jdouble denseScore, jint confirmHits, jint mergeGapCells,
    jint maxRegions, jint maxMisses, jint /*reservedIntB*/, jboolean specialEnabled, jint minSpecialCells,
    jboolean filterSpecialAreas, jintArray specialRules, jdoubleArray exclusionBoxes, jintArray whiteRules,
    jobjectArray ringNames, jintArray ringRules) {
    // Handle 0 is rejected here along with bad pixel data and raises an exception, whereas the
    // scans below quietly return null for it.
    if (!frameIsValid(env, handle, pixels, width, height, stride)) {
        jni::throwIllegalArgument(env, kBadFrame);
        return nullptr;
    }
    ActiveRegionSession& session = *sessionFrom(handle);
    // Stays false while arguments are decoded and the session is updated, so a failure in those
    // steps is reported with this call's own message.
    bool building = false;
    return jni::guarded(env, ResultFailures{kUpdateFailed, building}, jobject{nullptr}, [&]() -> jobject {
        // The values are matched to the fields by position. Several neighbours are plain jints,
        // such as confirmHits, mergeGapCells, maxRegions and maxMisses, so swapping two would
        // still compile; keep the order equal to the declaration of UpdateScalars. The two
        // reserved arguments are not passed on.
        const tableseer::UpdateScalars scalars{
            gridCells,      staleAfterSeconds, shortStaleAfterSeconds, whiteHoldSeconds, minRegionCells,
            denseScore,     confirmHits,       mergeGapCells,          maxRegions,       maxMisses,
            specialEnabled, minSpecialCells,   filterSpecialAreas};
        const tableseer::PreprocessUpdateConfig config =
            tableseer::buildUpdateConfig(env, scalars, specialRules, whiteRules, ringNames, ringRules);

        jni::ReadOnlyElements<jbyteArray> bytes(env, pixels);
        if (!bytes) {
            return nullptr;  // the JVM's own error stays pending
        }
        const auto boxes = tableseer::decodeNormalizedBoxes(env, exclusionBoxes);
        // Java bytes are signed; the cast reads the same bits as 0 to 255, so a Java -1 arrives as
        // 255.
        const tableseer::PreprocessFrameResult result =
            tableseer::updateSession(session, reinterpret_cast<const uint8_t*>(bytes.data()), width, height, stride,
                                     frameRef, timeMs, config, boxes);
        // The pixels are given back before any result object is built. The result is still read
        // below, so it must not point into them.
        bytes.release();

        // From here on only Java objects are being made, so a pending JVM error is left for the
        // caller instead of being replaced.
        building = true;
        return tableseer::buildPreprocessFrame(env, result, "normal_active_region", "", "", false);
    });
}

// ---- on-demand scans of the last update's cells --------------------------------------------------------

JNIEXPORT jobject JNICALL
Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeDetectHandColorCandidates(
    JNIEnv* env, jclass, jlong handle, jlong frameRef, jlong timeMs, jdoubleArray box, jboolean allowVerticalOverflow,
    jint minHitPoints, jint maxWhiteGap, jint minAdjacency, jint maxVerticalOverflow, jint mergeMaxColumnGap,
    jint mergeMinSharedRows, jobjectArray ruleNames, jintArray rules) {
    // Without a session there is nothing to scan: the caller gets null and no exception.
    if (handle == 0) {
        return nullptr;
    }
    bool building = false;
    return jni::guarded(env, ResultFailures{kHandScanFailed, building}, jobject{nullptr}, [&]() -> jobject {
        tableseer::HandColorScanParams params;
        params.box = tableseer::readNormalizedBox(env, box, 0);
        // Only the exact value JNI_TRUE turns this on; any other non-zero jboolean would count as
        // false.
        params.allowVerticalOverflow = allowVerticalOverflow == JNI_TRUE;
        params.minHitPoints = minHitPoints;
        params.maxWhiteGap = maxWhiteGap;
        params.minAdjacency = minAdjacency;
        params.maxVerticalOverflow = maxVerticalOverflow;
        params.mergeMaxColumnGap = mergeMaxColumnGap;
        params.mergeMinSharedRows = mergeMinSharedRows;
        params.ruleNames = tableseer::decodeStringArray(env, ruleNames);
        params.rules = tableseer::decodeColorRules(env, rules);
        // No pixels are passed: the scan works from what the session holds, with frameRef and
        // timeMs handed along.
        const tableseer::HandColorScanResult result =
            tableseer::detectHandColorCandidates(*sessionFrom(handle), frameRef, timeMs, params);
        building = true;
        return tableseer::buildHandColorScanResult(env, result);
    });
}

JNIEXPORT jobject JNICALL
Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeDetectSpecialAreaRegions(
    JNIEnv* env, jclass, jlong handle, jlong frameRef, jlong timeMs, jstring areaKind, jstring regionKind,
    jdoubleArray areaBox) {
    if (handle == 0) {
        return nullptr;
    }
    bool building = false;
    return jni::guarded(env, ResultFailures{kSpecialAreaFailed, building}, jobject{nullptr}, [&]() -> jobject {
        // An unreadable kind counts as empty; its error is cleared so that no JNI call runs with it pending.
        const std::string area = jni::textOrEmpty<char>(env, areaKind);
        const std::string regions = jni::textOrEmpty<char>(env, regionKind);
        const tableseer::NormalizedBox box = tableseer::readNormalizedBox(env, areaBox, 0);
        const tableseer::PreprocessFrameResult result =
            tableseer::detectSpecialAreaRegions(*sessionFrom(handle), frameRef, timeMs, box, area, regions);
        // Built before the flag is set, so a failure while making this text is still reported with
        // the special area message.
        const std::string idText = tableseer::specialAreaIdText(area, frameRef);
        building = true;
        // The order differs from the detection call above: here the region kind comes first and
        // the area kind second. Both are strings, so a mix-up would compile.
        return tableseer::buildPreprocessFrame(env, result, regions, area, idText, true);
    });
}

JNIEXPORT jobject JNICALL
Java_com_zunth_recognition_windows_preprocess_WindowsNativeActiveRegionSession_nativeDetectWhiteComponentConnections(
    JNIEnv* env, jclass, jlong handle, jlong frameRef, jlong /*timeMs*/, jdoubleArray box, jobjectArray names,
    jdoubleArray boxes) {
    if (handle == 0) {
        return nullptr;
    }
    bool building = false;
    return jni::guarded(env, ResultFailures{kWhiteScanFailed, building}, jobject{nullptr}, [&]() -> jobject {
        const auto targets = tableseer::decodeNormalizedBoxes(env, boxes);
        const auto targetNames = tableseer::decodeStringArray(env, names);
        const tableseer::NormalizedBox search = tableseer::readNormalizedBox(env, box, 0);
        // Names go before boxes here, and the search box is a separate argument from the target
        // boxes. The time argument of this entry point is ignored; the frame is given by frameRef
        // alone.
        const tableseer::WhiteConnectionResult result =
            tableseer::detectWhiteComponentConnections(*sessionFrom(handle), frameRef, search, targetNames, targets);
        building = true;
        return tableseer::buildWhiteComponentConnectionFrame(env, result);
    });
}

}  // extern "C"

// ---- card ROI detection and the model passphrase -------------------------------------------------------------

extern "C" {

// Bad input yields an empty array, while a failure during the scan yields null with an exception.
// The caller can therefore tell the two apart.
JNIEXPORT jfloatArray JNICALL
Java_com_zunth_recognition_windows_detection_onnx_WindowsDragonCardClassifier_detectRoiNative(
    JNIEnv* env, jclass, jintArray pixels, jint width, jint height, jint offsetX, jint offsetY) {
    if (pixels == nullptr || width <= 0 || height <= 0 ||
        !jni::lengthCovers(env->GetArrayLength(pixels), width, height)) {
        return env->NewFloatArray(0);
    }
    return jni::guarded(env, Failure{"native dragon scan failed"}, jfloatArray{nullptr}, [&]() -> jfloatArray {
        // Widening before the multiplication keeps it from overflowing an int: 50000 by 50000 is
        // 2.5 billion. The length check above ties the product to the array's length, so the later
        // casts to jsize fit.
        const auto count = static_cast<size_t>(int64_t(width) * height);
        // jint is long on Windows: the buffer holds int32_t and the JVM writes it as jint of the same size.
        static_assert(sizeof(jint) == sizeof(int32_t));
        // The scan runs on a copy, so no exit path has array elements to give back. Only the first
        // `count` pixels are copied if the array is longer.
        std::vector<int32_t> buffer(count);
        env->GetIntArrayRegion(pixels, 0, static_cast<jsize>(count), reinterpret_cast<jint*>(buffer.data()));
        if (jni::pending(env)) {
            return nullptr;
        }
        tableseer::RoiDetectionStats stats;
        const std::vector<tableseer::RoiMatch> matches =
            tableseer::detectDragonRois(buffer.data(), width, height, &stats);
        // Detection works in the coordinates of the given pixels; the offsets enter only here,
        // where matches and statistics are flattened into one float list.
        const std::vector<float> values = tableseer::roiResultValues(matches, stats, offsetX, offsetY);
        jfloatArray out = env->NewFloatArray(static_cast<jsize>(values.size()));
        if (out == nullptr) {
            return nullptr;  // the JVM's own error stays pending
        }
        env->SetFloatArrayRegion(out, 0, static_cast<jsize>(values.size()), values.data());
        return out;
    });
}

JNIEXPORT jcharArray JNICALL
Java_com_zunth_recognition_windows_security_WindowsModelKeyProvider_nativeModelPassphrase(JNIEnv* env, jclass) {
    char16_t piece1[tableseer::kPassphrasePiece1];
    char16_t piece2[tableseer::kPassphrasePiece2];
    char16_t piece3[tableseer::kPassphrasePiece3];
    tableseer::writePassphrasePieces(piece1, piece2, piece3);
    // The length must equal the sum of the three piece sizes: a smaller array would make a region
    // copy below raise an index error, and a larger one would end in zero characters.
    jcharArray out = env->NewCharArray(static_cast<jsize>(tableseer::kPassphraseLength));
    // On a failed allocation the JVM's error is pending and null is returned; no copy may be
    // attempted then.
    if (out != nullptr) {
        env->SetCharArrayRegion(out, 0, static_cast<jsize>(tableseer::kPassphrasePiece1),
                                reinterpret_cast<const jchar*>(piece1));
        // Each piece starts where the previous one ended. The cast holds because jchar and
        // char16_t are both unsigned 16-bit units.
        env->SetCharArrayRegion(out, static_cast<jsize>(tableseer::kPassphrasePiece1),
                                static_cast<jsize>(tableseer::kPassphrasePiece2),
                                reinterpret_cast<const jchar*>(piece2));
        env->SetCharArrayRegion(out, static_cast<jsize>(tableseer::kPassphrasePiece1 + tableseer::kPassphrasePiece2),
                                static_cast<jsize>(tableseer::kPassphrasePiece3),
                                reinterpret_cast<const jchar*>(piece3));
    }
    return out;
}

}  // extern "C"
