// JNI boundary of glassgrab: window capture sessions by registry number, the capturable window list and
// the capture support test. Every native converts its failures here, once, into one IllegalStateException
// whose message starts with an error word; nothing unwinds into the JVM. The platform (Windows Graphics
// Capture, or the test bench of the linux build) comes from capture_platform.h, chosen by the build.
#include <jni.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "capture_platform.h"
#include "glassgrab/errors.h"
#include "glassgrab/session.h"
#include "glassgrab/window_id.h"
#include "glassgrab/window_list.h"
#include "jni_support.h"
#include "process_exit.h"

using glassgrab::Platform;
using Session = glassgrab::CaptureSessionState<Platform>;

namespace {

constexpr const char* kWindowInfoClass = "com/zunth/recognition/windows/capture/WindowsNativeWindowInfo";
constexpr const char* kWindowInfoCtor = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IIIIZ)V";
constexpr const char* kFrameClass = "com/zunth/recognition/windows/capture/WindowsNativeFrame";
constexpr const char* kFrameCtor = "(III[BJJ)V";

// Sessions still open when the library goes: closed at an unload, left to the system at process exit.
jni::Registry<Session>& captureSessions() {
    static process_exit::UnloadOwned<jni::Registry<Session>> registry;
    return registry.get();
}

void fail(JNIEnv* env, const std::string& message) { jni::throwIllegalState(env, message.c_str()); }

void enterApartmentOrRaise() {
    const int32_t hr = Platform::EnterApartment();
    if (hr < 0) {
        throw winrt_lite::HresultError(hr);
    }
}

// The id's handle: prefix and number rules, then the window must still exist.
typename Platform::Window parseWindowId(const std::string& id) {
    const uint64_t value = glassgrab::ParseWindowIdValue(id);
    if (!Platform::IsWindow(value)) {
        throw std::runtime_error(glassgrab::kWindowGone);
    }
    return Platform::WindowFromValue(value);
}

// The Java array a frame is copied into: the caller's when its length is exactly right, else a new one,
// pinned only for the copy itself.
class PixelSink {
public:
    PixelSink(JNIEnv* env, jbyteArray reuse) : env_(env), reuse_(reuse) {}
    PixelSink(const PixelSink&) = delete;
    PixelSink& operator=(const PixelSink&) = delete;
    ~PixelSink() {
        if (pinned_ != nullptr) {
            env_->ReleasePrimitiveArrayCritical(array_, pinned_, JNI_ABORT);
        }
        if (ownsArray_ && array_ != nullptr) {
            env_->DeleteLocalRef(array_);
        }
    }

    uint8_t* acquire(size_t bytes) {
        if (reuse_ != nullptr && static_cast<size_t>(env_->GetArrayLength(reuse_)) == bytes) {
            array_ = reuse_;
        } else {
            array_ = env_->NewByteArray(static_cast<jsize>(bytes));
            if (array_ == nullptr) throw std::bad_alloc();
            ownsArray_ = true;
        }
        pinned_ = env_->GetPrimitiveArrayCritical(array_, nullptr);
        if (pinned_ == nullptr) throw std::bad_alloc();
        return static_cast<uint8_t*>(pinned_);
    }
    void commit() {
        env_->ReleasePrimitiveArrayCritical(array_, pinned_, 0);
        pinned_ = nullptr;
    }
    jbyteArray array() const { return array_; }

private:
    JNIEnv* env_;
    jbyteArray reuse_;
    jbyteArray array_ = nullptr;
    bool ownsArray_ = false;
    void* pinned_ = nullptr;
};

jobject buildFrame(JNIEnv* env, const glassgrab::CopiedFrame& frame, jbyteArray pixels) {
    jni::LocalRef<jclass> cls(env, env->FindClass(kFrameClass));
    if (!cls) return nullptr;
    jmethodID ctor = env->GetMethodID(cls.get(), "<init>", kFrameCtor);
    if (ctor == nullptr) return nullptr;
    return env->NewObject(cls.get(), ctor, frame.width, frame.height, frame.stride, pixels,
                          static_cast<jlong>(frame.captureTimeMs), static_cast<jlong>(frame.systemRelativeTime));
}

// Builds the Java array; null with the JVM's error pending when any allocation fails.
jobjectArray buildWindowList(JNIEnv* env, const std::vector<glassgrab::WindowRecord>& records) {
    jni::LocalRef<jclass> cls(env, env->FindClass(kWindowInfoClass));
    if (!cls) return nullptr;
    jmethodID ctor = env->GetMethodID(cls.get(), "<init>", kWindowInfoCtor);
    if (ctor == nullptr) return nullptr;
    jni::LocalRef<jobjectArray> array(env, env->NewObjectArray(static_cast<jsize>(records.size()), cls.get(), nullptr));
    if (!array) return nullptr;
    for (size_t i = 0; i < records.size(); ++i) {
        const glassgrab::WindowRecord& r = records[i];
        jni::LocalRef<jstring> id(env, jni::newStringUtf8(env, r.windowId));
        if (!id) return nullptr;
        // Built from UTF-16, so characters outside the basic plane survive.
        jni::LocalRef<jstring> title(env, jni::newStringUtf16(env, r.title));
        if (!title) return nullptr;
        jni::LocalRef<jstring> process;
        if (!r.processName.empty()) {
            process = jni::LocalRef<jstring>(env, jni::newStringUtf16(env, r.processName));
            if (!process) return nullptr;
        }
        jni::LocalRef<jobject> info(
            env, env->NewObject(cls.get(), ctor, id.get(), title.get(), process.get(), r.left, r.top, r.width, r.height,
                                r.captureSupported ? JNI_TRUE : JNI_FALSE));
        if (!info) return nullptr;
        env->SetObjectArrayElement(array.get(), static_cast<jsize>(i), info.get());
        if (jni::pending(env)) return nullptr;
    }
    return array.release();
}

// open and nextFrameInto: our own messages unchanged, Windows Runtime errors by their error word and stage,
// allocation failures, then any other exception.
struct CaptureFailures {
    const char* stage;
    const char* outOfMemoryMessage;

    void message(JNIEnv* env, const std::runtime_error& e) const { fail(env, e.what()); }
    void platform(JNIEnv* env, const winrt_lite::HresultError& e) const {
        fail(env, glassgrab::StageMessage(stage, e.hresult()));
    }
    void outOfMemory(JNIEnv* env) const { fail(env, outOfMemoryMessage); }
    void exception(JNIEnv* env, const std::exception& e) const {
        fail(env, std::string("CAPTURE_START_FAILED: ") + e.what());
    }
    void unknown(JNIEnv* env) const {
        fail(env, std::string("CAPTURE_START_FAILED: stage=") + stage + " reason=unknown_native_exception");
    }
};

struct ListFailures {
    void platform(JNIEnv* env, const winrt_lite::HresultError& e) const {
        fail(env, "CAPTURE_START_FAILED: native window enumeration failed " + glassgrab::FormatHresult(e.hresult()));
    }
    void exception(JNIEnv* env, const std::exception& e) const {
        fail(env, std::string("CAPTURE_START_FAILED: ") + e.what());
    }
    void unknown(JNIEnv* env) const {
        fail(env, "CAPTURE_START_FAILED: native window enumeration failed with an unknown native exception");
    }
};

struct CloseFailures {
    void outOfMemory(JNIEnv* env) const { fail(env, glassgrab::kCloseOutOfMemory); }
    void exception(JNIEnv* env, const std::exception& e) const {
        fail(env, std::string("CAPTURE_START_FAILED: stage=close reason=native_exception message=") + e.what());
    }
    void unknown(JNIEnv* env) const { fail(env, glassgrab::kCloseUnknown); }
};

// The support test reports nothing: any failure reads as unsupported.
struct Unsupported {
    void unknown(JNIEnv*) const {}
};

}  // namespace

extern "C" {

#ifdef _WIN32
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH) process_exit::OnProcessDetach(reserved);
    return TRUE;
}
#endif

JNIEXPORT jboolean JNICALL
Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_isSupported(JNIEnv* env, jclass) {
    return jni::guarded(env, Unsupported{}, jboolean{JNI_FALSE}, [&]() -> jboolean {
        if (Platform::EnterApartment() < 0) {
            return JNI_FALSE;
        }
        return Platform::IsSupported() ? JNI_TRUE : JNI_FALSE;
    });
}

JNIEXPORT jlong JNICALL
Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_open(JNIEnv* env, jclass, jstring windowId) {
    const CaptureFailures failures{"open", glassgrab::kOpenOutOfMemory};
    return jni::guarded(env, failures, jlong{0}, [&]() -> jlong {
        enterApartmentOrRaise();
        if (!Platform::IsSupported()) {
            throw std::runtime_error(glassgrab::kWgcUnsupported);
        }
        const std::string id = jni::jstringToUtf8(env, windowId);
        auto session = glassgrab::CreateCaptureSession<Platform>(parseWindowId(id));
        return captureSessions().insert(std::move(session));
    });
}

JNIEXPORT jobject JNICALL Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_nextFrameInto(
    JNIEnv* env, jclass, jlong handle, jlong timeoutMs, jbyteArray reusePixels) {
    const CaptureFailures failures{"next_frame", glassgrab::kCopyOutOfMemory};
    return jni::guarded(env, failures, jobject{nullptr}, [&]() -> jobject {
        std::shared_ptr<Session> session = captureSessions().find(handle);
        if (!session) {
            fail(env, glassgrab::kInvalidHandle);
            return nullptr;
        }
        PixelSink sink(env, reusePixels);
        const glassgrab::CopiedFrame frame = session->NextFrame(timeoutMs, sink);
        return buildFrame(env, frame, sink.array());
    });
}

JNIEXPORT jobjectArray JNICALL
Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_listWindows(JNIEnv* env, jclass) {
    return jni::guarded(env, ListFailures{}, jobjectArray{nullptr}, [&]() -> jobjectArray {
        enterApartmentOrRaise();
        typename Platform::Windows windows;
        const std::vector<glassgrab::WindowRecord> records = glassgrab::EnumerateCaptureWindows(windows);
        return buildWindowList(env, records);
    });
}

JNIEXPORT void JNICALL Java_com_zunth_recognition_windows_capture_JniWindowsCaptureNativeBridge_close(JNIEnv* env,
                                                                                                      jclass,
                                                                                                      jlong handle) {
    jni::guarded(env, CloseFailures{}, [&] {
        // Erased before the close steps run: a handle whose close fails is gone all the same.
        std::shared_ptr<Session> session = captureSessions().erase(handle);
        if (!session) {
            return;
        }
        glassgrab::CloseResult result;
        session->Close(result);
        if (!result.stage.empty()) {
            fail(env, "CAPTURE_START_FAILED: stage=" + result.stage +
                          " hresult=" + glassgrab::FormatHresult(result.hresult));
        }
    });
}

}  // extern "C"
