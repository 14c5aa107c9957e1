// JNI boundary of reelwriter: numbered video sessions that write H.264 files. Every export runs its work
// inside the boundary guard, which hands any failure to Java as an IllegalStateException, so nothing unwinds
// into the JVM.
#include <jni.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "jni_support.h"
#include "reelwriter/mf_error.h"
#include "reelwriter/video_session.h"

using reelwriter::VideoSession;

namespace {

constexpr const char* kNullOutputPath = "MF_VIDEO_ERROR stage=create reason=null_output_path";
constexpr const char* kPathAccessFailed = "MF_VIDEO_ERROR stage=create reason=path_access_failed";
constexpr const char* kInvalidHandle = "MF_VIDEO_ERROR stage=session_lookup reason=invalid_handle";
constexpr const char* kNativeException = "MF_VIDEO_ERROR stage=unknown reason=native_exception";

// Sessions still registered when the library is unloaded die with it, unfinalized.
jni::Registry<VideoSession> videoSessions;

// Platform failures by their stage and HRESULT, every other error by its own text.
struct RecorderFailures {
    void platform(JNIEnv* env, const winrt_lite::HresultError& error) const {
        jni::throwIllegalState(env, reelwriter::formatMfError(error.stage(), error.hresult()).c_str());
    }
    void exception(JNIEnv* env, const std::exception& error) const { jni::throwIllegalState(env, error.what()); }
    void unknown(JNIEnv* env) const { jni::throwIllegalState(env, kNativeException); }
};

std::u16string outputPathToWide(JNIEnv* env, jstring outputPath) {
    if (outputPath == nullptr) {
        throw std::runtime_error(kNullOutputPath);
    }
    std::optional<std::u16string> path = jni::jstringToUtf16(env, outputPath);
    if (!path) {
        // The JVM's own error is replaced by ours when it is thrown.
        throw std::runtime_error(kPathAccessFailed);
    }
    return std::move(*path);
}

std::shared_ptr<VideoSession> lookupVideoSession(jlong handle) {
    std::shared_ptr<VideoSession> session = videoSessions.find(handle);
    if (!session) {
        throw std::runtime_error(kInvalidHandle);
    }
    return session;
}

// The frame's pixels as the session reads them: the count first, then one copy into its buffer.
class JavaPixels {
public:
    JavaPixels(JNIEnv* env, jintArray pixels) : env_(env), pixels_(pixels) {}

    std::optional<int64_t> count() const {
        if (pixels_ == nullptr) {
            return std::nullopt;
        }
        return env_->GetArrayLength(pixels_);
    }

    bool copyTo(uint32_t* out, size_t count) const {
        env_->GetIntArrayRegion(pixels_, 0, static_cast<jsize>(count), reinterpret_cast<jint*>(out));
        return !jni::pending(env_);
    }

private:
    JNIEnv* env_;
    jintArray pixels_;
};

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeCreate(
    JNIEnv* env, jclass, jstring outputPath, jint width, jint height, jint fps, jint bitrate) {
    return jni::guarded(env, RecorderFailures{}, jlong{0}, [&]() -> jlong {
        auto session = std::make_shared<VideoSession>(outputPathToWide(env, outputPath), static_cast<uint32_t>(width),
                                                      static_cast<uint32_t>(height), static_cast<uint32_t>(fps),
                                                      static_cast<uint32_t>(bitrate));
        return videoSessions.insert(std::move(session));
    });
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeWriteFrame(
    JNIEnv* env, jclass, jlong handle, jintArray pixels, jlong timestampMs, jlong durationMs) {
    jni::guarded(env, RecorderFailures{}, [&] {
        std::shared_ptr<VideoSession> session = lookupVideoSession(handle);
        JavaPixels source(env, pixels);
        session->writeFrame(source, timestampMs, durationMs);
    });
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeFinalize(
    JNIEnv* env, jclass, jlong handle) {
    jni::guarded(env, RecorderFailures{}, [&] { lookupVideoSession(handle)->finalize(); });
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_video_WindowsMediaFoundationVideoBridge_nativeRelease(
    JNIEnv* env, jclass, jlong handle) {
    // The session ends here unless a write or finalize on another thread still holds it; then it ends there.
    jni::guarded(env, RecorderFailures{}, [&] { videoSessions.erase(handle).reset(); });
}

}  // extern "C"
