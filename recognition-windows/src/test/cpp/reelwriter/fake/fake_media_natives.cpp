// Test-only natives of the reelwriter testkit library (linux JVM tests): the controls of the fake sink
// writer and of the stand-ins, for com.zunth.recognition.windows.video.FakeMediaFoundation.
#include <jni.h>

#include <string>

#include "fake_media.h"
#include "jni_support.h"
#include "mf_standins.h"

namespace {

jstring javaString(JNIEnv* env, const std::u16string& units) { return jni::newStringUtf16(env, units); }

// Widens char by char, which is right only for ASCII; the log's event names are.
std::u16string ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_video_FakeMediaFoundation_reset(JNIEnv*, jclass) {
    fakemedia::reset();
    standins::resetKnobs();
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_video_FakeMediaFoundation_failAt(JNIEnv* env, jclass,
                                                                                           jstring call, jint nth,
                                                                                           jint hresult) {
    // Java has no unsigned int, so a code arrives as a negative number with the same bits:
    // -2147467259 is 0x80004005. `nth` counts from 1; a 0 would never match, as the count is
    // raised before it is compared.
    fakemedia::failAt(jni::jstringToUtf8(env, call), nth, static_cast<HRESULT>(hresult));
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_video_FakeMediaFoundation_throwAt(JNIEnv* env, jclass,
                                                                                            jstring call, jint nth,
                                                                                            jboolean standard) {
    // S_OK is only a filler: for these two kinds `enter` throws before it would return the code.
    // True stages std::bad_alloc, false a thrown int, which a catch of std::exception does not
    // see.
    fakemedia::failAt(jni::jstringToUtf8(env, call), nth, S_OK,
                      standard ? fakemedia::Failure::BadAlloc : fakemedia::Failure::NonStandard);
}

// The lifecycle log, one entry after another, separated by blanks.
JNIEXPORT jstring JNICALL Java_com_zunth_recognition_windows_video_FakeMediaFoundation_events(JNIEnv* env, jclass) {
    std::string joined;
    for (const std::string& e : fakemedia::events()) {
        // The blank goes before each entry but the first, so "MFStartup" and "writer.release" give
        // "MFStartup writer.release". An empty log gives an empty string, not null.
        joined += (joined.empty() ? "" : " ") + e;
    }
    return javaString(env, ascii(joined));
}

JNIEXPORT jstring JNICALL Java_com_zunth_recognition_windows_video_FakeMediaFoundation_recordedPath(JNIEnv* env,
                                                                                                    jclass) {
    // Empty after a reset, until a writer's record is stored.
    return javaString(env, fakemedia::record().path);
}

// Time and duration of every sample written, one pair after another.
JNIEXPORT jlongArray JNICALL Java_com_zunth_recognition_windows_video_FakeMediaFoundation_sampleTimes(JNIEnv* env,
                                                                                                      jclass) {
    // Works on a copy, so the controls' lock is not held during the JNI calls below.
    const fakemedia::WriterRecord record = fakemedia::record();
    std::vector<jlong> times;
    for (const auto& s : record.samples) {
        // Sample i lands at 2i (time) and 2i + 1 (duration): two samples of length 333333 starting
        // at 0 and 333333 give {0, 333333, 333333, 333333}.
        times.push_back(s.time);
        times.push_back(s.duration);
    }
    jlongArray out = env->NewLongArray(static_cast<jsize>(times.size()));
    // On failure the JVM has an OutOfMemoryError pending, so the copy is skipped and the error
    // surfaces in Java when this returns.
    if (out != nullptr) {
        env->SetLongArrayRegion(out, 0, static_cast<jsize>(times.size()), times.data());
    }
    return out;
}

JNIEXPORT jbyteArray JNICALL Java_com_zunth_recognition_windows_video_FakeMediaFoundation_lastSampleBytes(JNIEnv* env,
                                                                                                          jclass) {
    const fakemedia::WriterRecord record = fakemedia::record();
    // Null means that no sample was written; a sample without bytes gives an empty array instead.
    if (record.samples.empty()) {
        return nullptr;
    }
    const std::vector<uint8_t>& bytes = record.samples.back().bytes;
    jbyteArray out = env->NewByteArray(static_cast<jsize>(bytes.size()));
    if (out != nullptr) {
        env->SetByteArrayRegion(out, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    }
    return out;
}

// Stand-in objects alive once the fake writer has dropped its own references to the last sample.
JNIEXPORT jint JNICALL Java_com_zunth_recognition_windows_video_FakeMediaFoundation_liveObjects(JNIEnv*, jclass) {
    // The fake's own references would otherwise keep the last sample and its buffer alive and look
    // like a leak of the session. They are gone for good after this call.
    fakemedia::dropKept();
    return standins::liveObjects();
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_video_FakeMediaFoundation_holdWrites(JNIEnv*, jclass,
                                                                                               jboolean hold) {
    // True parks the next write that reaches the gate; false does the same as letGo.
    fakemedia::holdWrites(hold == JNI_TRUE);
}

JNIEXPORT jboolean JNICALL Java_com_zunth_recognition_windows_video_FakeMediaFoundation_awaitHeldWrite(JNIEnv*, jclass,
                                                                                                       jint timeoutMs) {
    // Blocks the calling Java thread for up to `timeoutMs`, so the write must run on another
    // thread. The order is holdWrites(true), start the write, wait here, then letGo; without the
    // first step no write is ever held and this returns false.
    return fakemedia::awaitHeldWrite(timeoutMs) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_video_FakeMediaFoundation_letGo(JNIEnv*, jclass) {
    // Needed before a test joins the writing thread, which otherwise stays parked in WriteSample.
    fakemedia::letGo();
}

}  // extern "C"
