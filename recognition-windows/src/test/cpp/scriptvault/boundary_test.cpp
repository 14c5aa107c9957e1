// The boundary over a fake JNIEnv: the load hook's binding, the callbacks' lines and arguments, and the paths
// where the JVM refuses memory, which a real JVM cannot be made to take on demand.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fake_jni.h"
#include "scriptvault/lua_test_support.h"

extern "C" {
// These entry points are declared by hand so the tests can call them directly with a fake
// environment. C linkage does not encode parameter types, so a signature that differs from the
// definition would still link and then pass its arguments wrongly.
jint JNI_OnLoad(JavaVM* vm, void*);
// Supplies the JNIEnv and jclass that a static native receives, so the lines below list just the
// parameters of the Java side.
#define SV(ret, name, ...) ret Java_com_zunth_recognition_windows_lua_WindowsLuaJni_##name(JNIEnv*, jclass, __VA_ARGS__)
SV(jint, loadBytecode, jlong, jbyteArray);
SV(jbyteArray, compileAndDump, jstring);
SV(void, pushString, jlong, jstring);
SV(void, pushInteger, jlong, jlong);
SV(void, getField, jlong, jint, jstring);
SV(void, setField, jlong, jint, jstring);
SV(void, getGlobal, jlong, jstring);
SV(void, setGlobal, jlong, jstring);
SV(jstring, toStringAt, jlong, jint);
#undef SV
}

namespace scriptvault {
namespace {

using fakejni::Env;
using testing::SandboxedState;

// Goes through intptr_t so that the pointer becomes an integer of its own width before it is
// widened to the 64-bit handle.
jlong handleOf(lua_State* L) { return static_cast<jlong>(reinterpret_cast<intptr_t>(L)); }

// Narrows each UTF-16 unit to one char, and gives a visible text for null so that a failed
// comparison prints something readable instead of crashing.
std::string javaText(Env& e, jobject s) {
    if (s == nullptr) return "(null)";
    const std::u16string& c = e.value(s)->chars;
    return std::string(c.begin(), c.end());  // ASCII in these tests
}

// Runs a script under capture of standard error.
struct Captured {
    int status;
    std::string text;
    std::string err;
};
// The text is copied out because the next run on the same state clears it. Capture must end here
// before another begins, as gtest does not nest captures of one stream.
Captured runCaptured(SandboxedState& s, const std::string& source) {
    ::testing::internal::CaptureStderr();
    Captured c;
    c.status = s.run(source);
    c.text = s.text;
    c.err = ::testing::internal::GetCapturedStderr();
    return c;
}

TEST(LoadHook, MissingCallbackClassLoadsAndLeavesTheCallbacksUnavailable) {
    Env e;
    // Has to be set before the load hook runs, since that is when the class is looked up. The
    // lookup failure costs only the callbacks: the hook still returns its version and leaves no
    // exception behind.
    e.missingClasses.insert(kNativeApiClass);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(JNI_VERSION_1_6, JNI_OnLoad(e.vm(), nullptr));
    EXPECT_EQ("[ERROR] WindowsLuaJni: Failed to find WindowsLuaNativeApi class\n",
              ::testing::internal::GetCapturedStderr());
    EXPECT_FALSE(e.exceptionPending());

    SandboxedState s;
    Captured c = runCaptured(s, "native.log('info', 'x') return tostring(native.perform_ocr({'a'}))");
    EXPECT_EQ(LUA_OK, c.status);
    EXPECT_EQ("false", c.text);
    // The environment and class values vary from run to run, so just the fixed parts of the line
    // are compared. Position 0 also proves that the earlier native.log call wrote nothing to
    // standard error.
    EXPECT_EQ(0u, c.err.find("[ERROR] WindowsLuaJni: native.perform_ocr unavailable: env=")) << c.err;
    EXPECT_NE(std::string::npos, c.err.find(" class=")) << c.err;
    EXPECT_TRUE(e.staticCalls.empty());
}

TEST(LoadHook, NoEnvFailsTheLoad) {
    Env e;
    e.getEnvResult = JNI_EDETACHED;
    EXPECT_EQ(JNI_ERR, JNI_OnLoad(e.vm(), nullptr));
}

class Callbacks : public ::testing::Test {
protected:
    // Binds the callbacks to this test's own Env before the body runs. A failed assertion here
    // makes gtest skip the body, so no test goes on with callbacks bound to something else.
    void SetUp() override { ASSERT_EQ(JNI_VERSION_1_6, JNI_OnLoad(e.vm(), nullptr)); }
    Env e;
    SandboxedState s;
};

TEST_F(Callbacks, PerformOcrSendsKeywordsRegionAndWritesItsLines) {
    e.staticBooleanResult = JNI_TRUE;
    // The integer 5 travels as the text "5", while true has no text and becomes a null element
    // that keeps its place, so the count stays 3. Region fields the script leaves out are sent as
    // 0.
    Captured c = runCaptured(s, "return tostring(native.perform_ocr({'a', 5, true}, {x = 0.25}))");
    EXPECT_EQ("true", c.text);
    EXPECT_EQ(
        "[DEBUG] WindowsLuaJni: native.perform_ocr call: keywords=3 region=(0.2500,0.0000,0.0000,0.0000)\n"
        "[DEBUG] WindowsLuaJni: native.perform_ocr result: hit\n",
        c.err);
    ASSERT_EQ(1u, e.staticCalls.size());
    EXPECT_TRUE(e.staticCalls[0].returnsBoolean);
    const auto& keywords = e.value(e.staticCalls[0].first)->elements;
    ASSERT_EQ(3u, keywords.size());
    EXPECT_EQ("a", javaText(e, reinterpret_cast<jobject>(keywords[0])));
    EXPECT_EQ("5", javaText(e, reinterpret_cast<jobject>(keywords[1])));
    EXPECT_EQ(nullptr, keywords[2]);
    // Exact comparison works because 0.25 has an exact float representation.
    EXPECT_EQ((std::vector<jfloat>{0.25f, 0, 0, 0}), e.value(e.staticCalls[0].second)->floats);

    e.staticBooleanResult = JNI_FALSE;
    // A first argument that is not a table counts as zero keywords and the call still reaches
    // Java. Without a region the array argument is null, not four zeros, and the line says "none".
    // Recorded calls accumulate, so this one is at index 1.
    c = runCaptured(s, "return tostring(native.perform_ocr('just text'))");
    EXPECT_EQ("false", c.text);
    EXPECT_EQ(
        "[DEBUG] WindowsLuaJni: native.perform_ocr call: keywords=0 region=none (0.0000,0.0000,0.0000,0.0000)\n"
        "[DEBUG] WindowsLuaJni: native.perform_ocr result: miss\n",
        c.err);
    EXPECT_EQ(nullptr, e.staticCalls[1].second);
}

TEST_F(Callbacks, PerformOcrCallbackExceptionIsDescribedClearedAndAMiss) {
    // The callback is set to answer true and also to throw, so the false seen by the script proves
    // that the return value is ignored once an exception is pending.
    e.staticBooleanResult = JNI_TRUE;
    e.staticCallThrows = "java/lang/IllegalStateException";
    Captured c = runCaptured(s, "return tostring(native.perform_ocr({}, {w = 2}))");
    EXPECT_EQ("false", c.text);
    EXPECT_EQ(
        "[DEBUG] WindowsLuaJni: native.perform_ocr call: keywords=0 region=(0.0000,0.0000,2.0000,0.0000)\n"
        "[ERROR] WindowsLuaJni: native.perform_ocr Kotlin callback threw an exception\n"
        "[DEBUG] WindowsLuaJni: native.perform_ocr result: miss\n",
        c.err);
    EXPECT_EQ(1, e.exceptionsDescribed);
    EXPECT_FALSE(e.exceptionPending());
}

TEST_F(Callbacks, LogSendsLevelAndMessageAndLeavesAnExceptionPending) {
    e.staticCallThrows = "java/lang/IllegalStateException";
    // Unlike perform_ocr, log does not clear what the callback threw: the script runs on and the
    // exception stays for the Java caller. Later callbacks must therefore check for it first, as
    // most JNI functions may not be called while one is pending.
    Captured c = runCaptured(s, "native.log('warn', 'careful') native.log() return 'went on'");
    EXPECT_EQ(LUA_OK, c.status);
    EXPECT_EQ("went on", c.text);
    ASSERT_EQ(1u, e.staticCalls.size()) << "the second call finds the exception pending and calls nothing";
    EXPECT_FALSE(e.staticCalls[0].returnsBoolean);
    EXPECT_EQ("warn", javaText(e, e.staticCalls[0].first));
    EXPECT_EQ("careful", javaText(e, e.staticCalls[0].second));
    EXPECT_TRUE(e.exceptionPending());
    EXPECT_EQ(0, e.callsWithExceptionPending);
    EXPECT_EQ("", c.err);
}

TEST_F(Callbacks, PendingExceptionMakesPerformOcrMissWithoutCallingJava) {
    // Raised before the script starts, as if left by an earlier callback. It must survive with its
    // own message, so perform_ocr may neither clear it nor replace it.
    e.raise("java/lang/IllegalStateException", "from before");
    Captured c = runCaptured(s, "return tostring(native.perform_ocr({'a'}, {x = 1}))");
    EXPECT_EQ("false", c.text);
    EXPECT_EQ("", c.err) << "no misleading unavailable line";
    EXPECT_TRUE(e.staticCalls.empty());
    EXPECT_EQ("from before", e.pendingMessage);
    EXPECT_EQ(0, e.callsWithExceptionPending);
}

// One refused allocation and a script that meets it. In the string rows, stringFrom 1 fails the
// first string a callback makes, while 2 lets the log level through and fails the message; the
// array rows leave it at 0.
struct AllocationFailure {
    const char* what;
    bool arrays;
    int stringFrom;
    const char* script;
};

// Printed by name: the default printer would dump the record's bytes, padding included.
void PrintTo(const AllocationFailure& c, std::ostream* os) { *os << c.what; }

// Takes WithParamInterface rather than TestWithParam, because the latter would bring in a second
// ::testing::Test base beside the one from Callbacks.
class CallbackAllocationFailure : public Callbacks, public ::testing::WithParamInterface<AllocationFailure> {};

TEST_P(CallbackAllocationFailure, GivesTheFailureResultAndClearsTheError) {
    // Failures are switched on after SetUp has bound the callbacks, so they strike the script's
    // own allocations and not the load hook.
    e.failNewArrays = GetParam().arrays;
    e.failNewStringUtfFrom = GetParam().stringFrom;
    Captured c = runCaptured(s, GetParam().script);
    EXPECT_EQ(LUA_OK, c.status) << c.text;
    // Reaching 'done' shows that the script carried on after the failure; a failed assert inside
    // it would show up as a bad status with its text.
    EXPECT_EQ("done", c.text);
    EXPECT_TRUE(e.staticCalls.empty());
    EXPECT_FALSE(e.exceptionPending());
    EXPECT_EQ(0, e.callsWithExceptionPending);
}

// Cases are named by index because the descriptions contain spaces, which gtest does not accept in
// test names.
INSTANTIATE_TEST_SUITE_P(
    Table, CallbackAllocationFailure,
    ::testing::Values(
        AllocationFailure{"keyword array", true, 0, "assert(native.perform_ocr({'a'}) == false) return 'done'"},
        AllocationFailure{"region array", true, 0, "assert(native.perform_ocr(nil, {x = 1}) == false) return 'done'"},
        AllocationFailure{"keyword string", false, 1, "assert(native.perform_ocr({'a'}) == false) return 'done'"},
        AllocationFailure{"log level", false, 1, "native.log('a', 'b') return 'done'"},
        AllocationFailure{"log message", false, 2, "native.log('a', 'b') return 'done'"}),
    [](const ::testing::TestParamInfo<AllocationFailure>& info) { return "case" + std::to_string(info.index); });

// Calls the natives directly with the environment as an argument, so the load hook is not run. The
// handle is declared after the state because members are initialised in declaration order and it
// reads s.L.
class RefusedMemory : public ::testing::Test {
protected:
    Env e;
    SandboxedState s;
    jlong h = handleOf(s.L);
};

TEST_F(RefusedMemory, LoadReportsAMemoryErrorWithItsMessage) {
    e.failArrayElements = true;
    // The bytes spell "return", a valid Lua chunk, so the error can come only from the refused
    // array access. The caller finds the message on the stack, as after any failed load, with the
    // Java exception pending as well.
    EXPECT_EQ(LUA_ERRMEM, Java_com_zunth_recognition_windows_lua_WindowsLuaJni_loadBytecode(
                              e.env(), nullptr, h, e.byteArray({'r', 'e', 't', 'u', 'r', 'n'})));
    EXPECT_EQ(1, lua_gettop(s.L));
    EXPECT_STREQ("not enough memory", lua_tostring(s.L, -1));
    EXPECT_EQ("java/lang/OutOfMemoryError", e.pendingClass);
}

TEST_F(RefusedMemory, StringNativesKeepTheirStackEffect) {
    e.failStringChars = true;
    jstring key = e.utf8String("k");
    lua_createtable(s.L, 0, 0);
    // Each of these three normally pushes one value, so on failure a nil must take its place: one
    // table plus three nils gives four slots. Otherwise the indices used by the Java side would
    // drift.
    Java_com_zunth_recognition_windows_lua_WindowsLuaJni_getField(e.env(), nullptr, h, 1, key);
    Java_com_zunth_recognition_windows_lua_WindowsLuaJni_getGlobal(e.env(), nullptr, h, key);
    Java_com_zunth_recognition_windows_lua_WindowsLuaJni_pushString(e.env(), nullptr, h, key);
    ASSERT_EQ(4, lua_gettop(s.L));
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(LUA_TNIL, lua_type(s.L, i));
    Java_com_zunth_recognition_windows_lua_WindowsLuaJni_setField(e.env(), nullptr, h, 1, key);
    Java_com_zunth_recognition_windows_lua_WindowsLuaJni_setGlobal(e.env(), nullptr, h, key);
    // Both setters consume their value even though the key could not be read, so four slots become
    // two.
    EXPECT_EQ(2, lua_gettop(s.L));
    EXPECT_EQ(nullptr, Java_com_zunth_recognition_windows_lua_WindowsLuaJni_compileAndDump(e.env(), nullptr, key));
    EXPECT_EQ("java/lang/OutOfMemoryError", e.pendingClass);
    EXPECT_EQ(0, e.stringCharReleases) << "nothing was given out, so nothing is released";
}

TEST_F(RefusedMemory, PushesMakeRoomBeyondTheGuaranteedSlots) {
    // Lua guarantees a C caller only 20 free slots, so the native has to grow the stack itself;
    // without that, pushes would run past its end.
    for (int i = 0; i < 20000; ++i)
        Java_com_zunth_recognition_windows_lua_WindowsLuaJni_pushInteger(e.env(), nullptr, h, i);
    ASSERT_EQ(20000, lua_gettop(s.L));
    EXPECT_EQ(19999, lua_tointegerx(s.L, -1, nullptr));
    EXPECT_EQ(0, lua_tointegerx(s.L, 1, nullptr));
}

TEST_F(RefusedMemory, TextWithAnEmojiBecomesASurrogatePair) {
    // These four UTF-8 bytes encode U+1F600, which needs the two UTF-16 units D83D DE00, so the
    // result has three units with the "a". JNI's modified UTF-8 has no four-byte form, so the text
    // needs a real conversion.
    lua_pushstring(s.L, "a\xF0\x9F\x98\x80");
    jstring out = Java_com_zunth_recognition_windows_lua_WindowsLuaJni_toStringAt(e.env(), nullptr, h, -1);
    EXPECT_EQ(u"a\U0001F600", e.value(out)->chars);
}

}  // namespace
}  // namespace scriptvault
