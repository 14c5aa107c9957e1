// The script table `native` and `os.clock`, and the process-wide binding to the host's callback class
// through which `native.log` and `native.perform_ocr` reach Java.
#pragma once

#include <jni.h>

#include "scriptvault/lua_api.h"

namespace scriptvault {

// Written once by the load hook and only read afterwards; never released.
struct CallbackBinding {
    JavaVM* cachedJavaVm = nullptr;
    jclass nativeApiClass = nullptr;
    jmethodID onNativeLogId = nullptr;
    jmethodID onNativePerformOcrId = nullptr;
};

inline constexpr const char* kNativeApiClass = "com/zunth/recognition/windows/lua/WindowsLuaNativeApi";

// The load hook's work: keeps the VM and binds the callbacks. JNI_VERSION_1_6, or JNI_ERR without an env.
jint bindHost(JavaVM* vm);

const CallbackBinding& binding();

// Installs the globals `native` (log, perform_ocr, now_ms) and `os` (clock only).
void registerNativeFunctions(lua_State* L);

// A Java string of Lua text: cut at the first zero byte, 4-byte sequences as surrogate pairs. Null when the
// JVM could not make it (its error is then pending) or the copy could not be allocated.
jstring newJavaString(JNIEnv* env, const char* bytes, size_t length);

}  // namespace scriptvault
