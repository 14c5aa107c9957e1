// JNI boundary of scriptvault: Lua states as handles, thin natives over the Lua C API, compile-to-bytecode,
// the sandbox natives and the load hook that binds the host's callbacks. No native throws into Java: loads
// and calls report through Lua's status codes, conversions through null results.
#include <jni.h>

#include <cstdint>
#include <cstdlib>

#include "jni_support.h"
#include "scriptvault/budget.h"
#include "scriptvault/dump.h"
#include "scriptvault/lua_api.h"
#include "scriptvault/native_table.h"
#include "scriptvault/sandbox.h"

// The pasted symbol has to match the Java package, class and method name, or the JVM cannot link
// the native.
#define LUA_NATIVE(ret, name) JNIEXPORT ret JNICALL Java_com_zunth_recognition_windows_lua_WindowsLuaJni_##name

namespace {

// A handle is the bits of the lua_State pointer, not a key into a table, so it is good only until
// closeState.
lua_State* stateFrom(jlong handle) { return reinterpret_cast<lua_State*>(static_cast<intptr_t>(handle)); }

// A Java string's modified UTF-8 characters for the length of one Lua call; null when the string is null or
// the JVM could not give them out (its error then stays pending for the host).
using Chars = jni::Utf8Chars;

// Lua guarantees only a few free slots: every native that pushes makes room first.
bool roomFor(lua_State* L, int n) { return lua_checkstack(L, n) != 0; }

}  // namespace

extern "C" {

// The value returned is the JNI version the library asks for; the JVM refuses to load the library
// if it does not support that value.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) { return scriptvault::bindHost(vm); }

// ---- states, libraries, sandbox ----------------------------------------------------------------------------

LUA_NATIVE(jlong, newState)(JNIEnv*, jclass) { return static_cast<jlong>(reinterpret_cast<intptr_t>(luaL_newstate())); }

// newState gives 0 when Lua cannot allocate a state, so closing that result does nothing.
LUA_NATIVE(void, closeState)(JNIEnv*, jclass, jlong state) {
    if (state != 0) lua_close(stateFrom(state));
}

LUA_NATIVE(void, openLibs)(JNIEnv*, jclass, jlong state) {
    if (state != 0) scriptvault::openReducedLibs(stateFrom(state));
}

LUA_NATIVE(void, removeDangerousFunctions)(JNIEnv*, jclass, jlong state) {
    scriptvault::removeDangerousFunctions(stateFrom(state));
}

LUA_NATIVE(void, registerNativeFunctions)(JNIEnv*, jclass, jlong state) {
    scriptvault::registerNativeFunctions(stateFrom(state));
}

LUA_NATIVE(void, setInstructionHook)(JNIEnv*, jclass, jlong state, jint count) {
    scriptvault::setInstructionBudget(stateFrom(state), count);
}

// ---- compile, load, call -----------------------------------------------------------------------------------

LUA_NATIVE(jbyteArray, compileAndDump)(JNIEnv* env, jclass, jstring source) {
    scriptvault::DumpBuffer chunk;
    {
        // The inner block gives the source characters back before the Java array is allocated.
        Chars text(env, source);
        if (text.get() == nullptr || !scriptvault::compileAndDump(text.get(), chunk)) {
            return nullptr;
        }
    }
    jbyteArray out = nullptr;
    // A Java array's length is a signed 32-bit int; a larger chunk gives null instead of a cut-off
    // length.
    if (chunk.size <= static_cast<uint64_t>(INT32_MAX)) {
        const auto length = static_cast<jsize>(chunk.size);
        out = env->NewByteArray(length);
        // A null array means the JVM has an OutOfMemoryError pending, and the copy must not run
        // then.
        if (out != nullptr) env->SetByteArrayRegion(out, 0, length, reinterpret_cast<const jbyte*>(chunk.data));
    }
    // The chunk is freed here whether or not the array could be made.
    std::free(chunk.data);
    return out;
}

LUA_NATIVE(jint, loadBytecode)(JNIEnv* env, jclass, jlong state, jbyteArray chunk) {
    // Lua's own status codes start at 0, so -1 can only mean a null state.
    if (state == 0) return -1;
    lua_State* L = stateFrom(state);
    const jsize length = env->GetArrayLength(chunk);
    jni::ReadOnlyElements<jbyteArray> bytes(env, chunk);
    if (!bytes) {
        // Same stack effect as a failed load: the message on top.
        if (roomFor(L, 1)) lua_pushliteral(L, "not enough memory");
        return LUA_ERRMEM;
    }
    // The length is passed because bytecode may contain zero bytes. Success leaves the loaded
    // function on top of the stack, failure the error message.
    return luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(length), "main",
                            nullptr);
}

LUA_NATIVE(jint, pcall)(JNIEnv*, jclass, jlong state, jint nargs, jint nresults) {
    if (state == 0) return -1;
    lua_State* L = stateFrom(state);
    // The stack height below the function and its arguments, taken before the call pops them. With
    // a top of 5 and two arguments, the function sits at 3 and base is 5 - 2 - 1 = 2.
    const int base = lua_gettop(L) - nargs - 1;
    return scriptvault::endHostCall(L, lua_pcallk(L, nargs, nresults, 0, 0, nullptr), base);
}

// Takes the message off the stack as well as reading it, so call it once for each failure.
LUA_NATIVE(jstring, getErrorMessage)(JNIEnv* env, jclass, jlong state) {
    if (state == 0) return env->NewStringUTF("null state");
    lua_State* L = stateFrom(state);
    jstring out;
    const int type = lua_type(L, -1);
    // An error value may be of any Lua type; a table or nil gets the fixed text below.
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        out = scriptvault::newJavaString(env, text, length);
    } else {
        out = env->NewStringUTF("unknown error");
    }
    // Popped only after the Java string is made, since Lua's text is sure to stay valid only while
    // its value is on the stack. An empty stack is left alone.
    if (lua_gettop(L) > 0) lua_pop(L, 1);
    return out;
}

// ---- stack -------------------------------------------------------------------------------------------------

LUA_NATIVE(jint, getTop)(JNIEnv*, jclass, jlong state) { return lua_gettop(stateFrom(state)); }

LUA_NATIVE(void, setTop)(JNIEnv*, jclass, jlong state, jint index) {
    lua_State* L = stateFrom(state);
    // Only growth needs room: going from a top of 3 to index 5 asks for two slots, which Lua fills
    // with nil. If they cannot be had, the stack stays as it was.
    if (index > lua_gettop(L) && !roomFor(L, index - lua_gettop(L))) return;
    lua_settop(L, index);
}

// A negative index counts from the top: n = 2 gives -3, making the third value from the top the
// new top, and n = 0 gives -1, which changes nothing.
LUA_NATIVE(void, pop)(JNIEnv*, jclass, jlong state, jint n) { lua_settop(stateFrom(state), -n - 1); }

LUA_NATIVE(jint, getType)(JNIEnv*, jclass, jlong state, jint index) { return lua_type(stateFrom(state), index); }

// True only for numbers stored as integers; the float 3.0 and the string "3" both give false.
LUA_NATIVE(jboolean, isInteger)(JNIEnv*, jclass, jlong state, jint index) {
    return lua_isinteger(stateFrom(state), index) ? JNI_TRUE : JNI_FALSE;
}

// Lua's truth rule applies: nil and false are false, while 0 and the empty string are true.
LUA_NATIVE(jboolean, toBoolean)(JNIEnv*, jclass, jlong state, jint index) {
    return lua_toboolean(stateFrom(state), index) ? JNI_TRUE : JNI_FALSE;
}

// Floats with an exact integer value and strings that convert to one are accepted too. Anything
// else gives 0, which looks the same as a real 0, so check the type first when that matters.
LUA_NATIVE(jlong, toInteger)(JNIEnv*, jclass, jlong state, jint index) {
    return static_cast<jlong>(lua_tointegerx(stateFrom(state), index, nullptr));
}

LUA_NATIVE(jdouble, toNumber)(JNIEnv*, jclass, jlong state, jint index) {
    return static_cast<jdouble>(lua_tonumberx(stateFrom(state), index, nullptr));
}

// A number is turned into a string in its stack slot, not just read. Don't use this on a numeric
// key during a next traversal, because the changed key would confuse the following step.
LUA_NATIVE(jstring, toStringAt)(JNIEnv* env, jclass, jlong state, jint index) {
    size_t length = 0;
    const char* text = lua_tolstring(stateFrom(state), index, &length);
    return text ? scriptvault::newJavaString(env, text, length) : nullptr;
}

LUA_NATIVE(void, pushNil)(JNIEnv*, jclass, jlong state) {
    lua_State* L = stateFrom(state);
    if (roomFor(L, 1)) lua_pushnil(L);
}

LUA_NATIVE(void, pushBoolean)(JNIEnv*, jclass, jlong state, jboolean value) {
    lua_State* L = stateFrom(state);
    if (roomFor(L, 1)) lua_pushboolean(L, value != 0);
}

LUA_NATIVE(void, pushInteger)(JNIEnv*, jclass, jlong state, jlong value) {
    lua_State* L = stateFrom(state);
    if (roomFor(L, 1)) lua_pushinteger(L, static_cast<lua_Integer>(value));
}

LUA_NATIVE(void, pushNumber)(JNIEnv*, jclass, jlong state, jdouble value) {
    lua_State* L = stateFrom(state);
    if (roomFor(L, 1)) lua_pushnumber(L, static_cast<lua_Number>(value));
}

LUA_NATIVE(void, pushString)(JNIEnv* env, jclass, jlong state, jstring value) {
    lua_State* L = stateFrom(state);
    if (!roomFor(L, 1)) return;
    Chars text(env, value);
    if (text.get() == nullptr) {
        lua_pushnil(L);  // keeps the one-value stack effect
        return;
    }
    // Lua copies up to the first zero byte. Modified UTF-8 writes U+0000 as two non-zero bytes, so
    // such a character does not cut the string short.
    lua_pushstring(L, text.get());
}

// ---- tables ------------------------------------------------------------------------------------------------

LUA_NATIVE(void, newTable)(JNIEnv*, jclass, jlong state) {
    lua_State* L = stateFrom(state);
    if (roomFor(L, 1)) lua_createtable(L, 0, 0);
}

LUA_NATIVE(void, getField)(JNIEnv* env, jclass, jlong state, jint index, jstring key) {
    lua_State* L = stateFrom(state);
    if (!roomFor(L, 1)) return;
    Chars name(env, key);
    if (name.get() == nullptr) {
        // A null key reads as nil, keeping the one-value stack effect the caller counts on.
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, index, name.get());
}

// The value to store is on top and is popped. A negative index counts that value too, so a table
// just below it is -2.
LUA_NATIVE(void, setField)(JNIEnv* env, jclass, jlong state, jint index, jstring key) {
    lua_State* L = stateFrom(state);
    Chars name(env, key);
    if (name.get() == nullptr) {
        lua_pop(L, 1);  // the value goes, as after a set
        return;
    }
    lua_setfield(L, index, name.get());
}

LUA_NATIVE(void, getGlobal)(JNIEnv* env, jclass, jlong state, jstring name) {
    lua_State* L = stateFrom(state);
    if (!roomFor(L, 1)) return;
    Chars text(env, name);
    if (text.get() == nullptr) {
        lua_pushnil(L);
        return;
    }
    lua_getglobal(L, text.get());
}

LUA_NATIVE(void, setGlobal)(JNIEnv* env, jclass, jlong state, jstring name) {
    lua_State* L = stateFrom(state);
    Chars text(env, name);
    if (text.get() == nullptr) {
        // The value is dropped even without a name, so the stack ends at the same height as after
        // a set.
        lua_pop(L, 1);
        return;
    }
    lua_setglobal(L, text.get());
}

// Returns the type of the pushed value and skips metamethods. LUA_TNONE means nothing was pushed,
// unlike LUA_TNIL, where a nil is on the stack.
LUA_NATIVE(jint, rawGetI)(JNIEnv*, jclass, jlong state, jint index, jlong n) {
    lua_State* L = stateFrom(state);
    if (!roomFor(L, 1)) return LUA_TNONE;
    return lua_rawgeti(L, index, static_cast<lua_Integer>(n));
}

// Pops the value from the top and skips metamethods; it pushes nothing, so no room is requested.
LUA_NATIVE(void, rawSetI)(JNIEnv*, jclass, jlong state, jint index, jlong n) {
    lua_rawseti(stateFrom(state), index, static_cast<lua_Integer>(n));
}

// Ignores __len: a string gives its byte count, a table its raw border.
LUA_NATIVE(jlong, rawLen)(JNIEnv*, jclass, jlong state, jint index) {
    return static_cast<jlong>(lua_rawlen(stateFrom(state), index));
}

// Replaces the key on top with the next key and its value, or pops it and returns 0 at the end.
// For a table at 1, push nil to begin; each step then leaves the key at 2 and the value at 3, and
// popping the value readies the next call.
LUA_NATIVE(jint, next)(JNIEnv*, jclass, jlong state, jint index) {
    lua_State* L = stateFrom(state);
    if (!roomFor(L, 2)) {
        lua_pop(L, 1);  // as at the end of a traversal: the key is gone
        return 0;
    }
    return lua_next(L, index);
}

}  // extern "C"
