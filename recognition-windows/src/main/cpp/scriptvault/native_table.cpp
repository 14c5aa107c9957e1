#include "scriptvault/native_table.h"

#include <cstdint>
#include <new>
#include <string>

#include "scriptvault/clock.h"
#include "scriptvault/log_line.h"
#include "scriptvault/text.h"

// Lua raises its errors with longjmp through these functions: wherever a Lua call can raise, the frame holds
// no object with a destructor and no JNI local reference.

namespace scriptvault {
namespace {

CallbackBinding g_binding;

JNIEnv* currentEnv() {
    JNIEnv* env = nullptr;
    // Never attach: a thread the JVM does not know finds the callbacks unavailable.
    if (g_binding.cachedJavaVm == nullptr ||
        g_binding.cachedJavaVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        return nullptr;
    }
    return env;
}

// A JNI allocation failed inside a callback: the script gets the failure result, not a pending error.
void dropPending(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
}

int nativeLog(lua_State* L) {
    size_t levelLength = 0;
    size_t messageLength = 0;
    const char* level = luaL_optlstring(L, 1, "debug", &levelLength);
    const char* message = luaL_optlstring(L, 2, "", &messageLength);
    JNIEnv* env = currentEnv();
    if (env == nullptr || g_binding.nativeApiClass == nullptr || g_binding.onNativeLogId == nullptr) {
        return 0;
    }
    if (env->ExceptionCheck()) {
        return 0;  // JNI allows no call now; an earlier callback's exception stays for the host
    }
    jstring jlevel = newJavaString(env, level, levelLength);
    jstring jmessage = jlevel ? newJavaString(env, message, messageLength) : nullptr;
    if (jmessage == nullptr) {
        dropPending(env);
        if (jlevel) env->DeleteLocalRef(jlevel);
        return 0;
    }
    env->CallStaticVoidMethod(g_binding.nativeApiClass, g_binding.onNativeLogId, jlevel, jmessage);
    env->DeleteLocalRef(jlevel);
    env->DeleteLocalRef(jmessage);
    return 0;
}

// The region's field as a 32-bit float; 0 when missing or not a number.
float regionField(lua_State* L, const char* name) {
    lua_getfield(L, 2, name);
    const float value = static_cast<float>(lua_tonumberx(L, -1, nullptr));
    lua_pop(L, 1);
    return value;
}

// The keywords are the entries 1, 2, ... up to the first nil. Lua's length may be any border of the table, and
// a sparse one far beyond what the script put there would cost the host an array of that size. False when the
// count leaves the range of a Java array.
bool countKeywords(lua_State* L, jint& count) {
    lua_Integer n = 0;
    while (lua_rawgeti(L, 1, n + 1) != LUA_TNIL) {
        lua_pop(L, 1);
        if (++n > INT32_MAX) {
            return false;
        }
    }
    lua_pop(L, 1);
    count = static_cast<jint>(n);
    return true;
}

// Fills the keyword array; false when a Java string could not be made.
bool fillKeywords(lua_State* L, JNIEnv* env, jobjectArray keywords, jint count) {
    for (jint i = 1; i <= count; ++i) {
        const int type = lua_rawgeti(L, 1, i);
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            jstring s = newJavaString(env, text, length);
            if (s == nullptr) {
                lua_pop(L, 1);
                return false;
            }
            env->SetObjectArrayElement(keywords, i - 1, s);
            env->DeleteLocalRef(s);
        }
        lua_pop(L, 1);
    }
    return true;
}

int nativePerformOcr(lua_State* L) {
    JNIEnv* env = currentEnv();
    if (env == nullptr || g_binding.nativeApiClass == nullptr || g_binding.onNativePerformOcrId == nullptr) {
        logError("native.perform_ocr unavailable: env=%p class=%p method=%p", static_cast<void*>(env),
                 static_cast<void*>(g_binding.nativeApiClass), static_cast<void*>(g_binding.onNativePerformOcrId));
        lua_pushboolean(L, 0);
        return 1;
    }
    if (env->ExceptionCheck()) {
        lua_pushboolean(L, 0);  // JNI allows no call now; the pending exception stays for the host
        return 1;
    }
    jint count = 0;
    if (lua_istable(L, 1) && !countKeywords(L, count)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // The region is read before any Java object exists: its fields may run __index metamethods, which can
    // raise (the budget among them) and would otherwise leave local references behind.
    const bool hasRegion = lua_istable(L, 2);
    float region[4] = {0, 0, 0, 0};
    if (hasRegion) {
        region[0] = regionField(L, "x");
        region[1] = regionField(L, "y");
        region[2] = regionField(L, "w");
        region[3] = regionField(L, "h");
    }

    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray keywords = stringClass ? env->NewObjectArray(count, stringClass, nullptr) : nullptr;
    if (stringClass) env->DeleteLocalRef(stringClass);
    jfloatArray regionArray = nullptr;
    bool ready = keywords != nullptr && fillKeywords(L, env, keywords, count);
    if (ready && hasRegion) {
        regionArray = env->NewFloatArray(4);
        ready = regionArray != nullptr;
        if (ready) env->SetFloatArrayRegion(regionArray, 0, 4, region);
    }
    if (!ready) {
        dropPending(env);
        if (keywords) env->DeleteLocalRef(keywords);
        if (regionArray) env->DeleteLocalRef(regionArray);
        lua_pushboolean(L, 0);
        return 1;
    }

    logDebug("native.perform_ocr call: keywords=%d region=%s(%.4f,%.4f,%.4f,%.4f)", static_cast<int>(count),
             hasRegion ? "" : "none ", region[0], region[1], region[2], region[3]);
    jboolean hit =
        env->CallStaticBooleanMethod(g_binding.nativeApiClass, g_binding.onNativePerformOcrId, keywords, regionArray);
    if (env->ExceptionCheck()) {
        logError("native.perform_ocr Kotlin callback threw an exception");
        env->ExceptionDescribe();
        env->ExceptionClear();
        hit = JNI_FALSE;
    }
    logDebug("native.perform_ocr result: %s", hit ? "hit" : "miss");
    env->DeleteLocalRef(keywords);
    if (regionArray) env->DeleteLocalRef(regionArray);
    lua_pushboolean(L, hit ? 1 : 0);
    return 1;
}

int nativeNowMs(lua_State* L) {
    lua_pushnumber(L, elapsedMillis());
    return 1;
}

int osClock(lua_State* L) {
    lua_pushnumber(L, elapsedMillis() / 1000.0);
    return 1;
}

}  // namespace

const CallbackBinding& binding() { return g_binding; }

jint bindHost(JavaVM* vm) {
    g_binding = CallbackBinding{};
    g_binding.cachedJavaVm = vm;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || env == nullptr) {
        return JNI_ERR;
    }
    jclass cls = env->FindClass(kNativeApiClass);
    if (cls == nullptr) {
        logError("Failed to find WindowsLuaNativeApi class");
        env->ExceptionClear();
        return JNI_VERSION_1_6;
    }
    g_binding.nativeApiClass = static_cast<jclass>(env->NewGlobalRef(cls));
    g_binding.onNativeLogId = env->GetStaticMethodID(cls, "onNativeLog", "(Ljava/lang/String;Ljava/lang/String;)V");
    g_binding.onNativePerformOcrId = env->GetStaticMethodID(cls, "onNativePerformOcr", "([Ljava/lang/String;[F)Z");
    env->DeleteLocalRef(cls);
    return JNI_VERSION_1_6;
}

void registerNativeFunctions(lua_State* L) {
    lua_createtable(L, 0, 0);
    lua_pushcfunction(L, nativeLog);
    lua_setfield(L, -2, "log");
    lua_pushcfunction(L, nativePerformOcr);
    lua_setfield(L, -2, "perform_ocr");
    lua_pushcfunction(L, nativeNowMs);
    lua_setfield(L, -2, "now_ms");
    lua_setglobal(L, "native");
    lua_createtable(L, 0, 0);
    lua_pushcfunction(L, osClock);
    lua_setfield(L, -2, "clock");
    lua_setglobal(L, "os");
}

jstring newJavaString(JNIEnv* env, const char* bytes, size_t length) {
    if (isModifiedUtf8AsIs(bytes, length)) {
        return env->NewStringUTF(bytes);  // NewStringUTF itself stops at the first zero byte
    }
    try {
        const std::string converted = toModifiedUtf8(bytes, length);
        return env->NewStringUTF(converted.c_str());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace scriptvault
