/*
 * Fills a JNI function table with captureless lambdas that run on plain records, so native code
 * can be driven without a JVM. A call enters through a JNIEnv*, `E` leads it back to its Env, and
 * handles cast back to the Value records that Env owns. Most entries then count the call, check
 * the failures staged in Env fields, and raise or do the work on the record. Staged failures and
 * counters are shared state, so a test sets the former before the native call and reads the latter
 * afterwards.
 */
#include "fake_jni.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fakejni {
namespace {

// The lambdas in the table must convert to plain function pointers and so capture nothing; this
// lookup is their only way to the Env.
Env& E(JNIEnv* env) {
    Env& e = Env::of(env);
    return e;
}

// Counts JNI calls made while an exception is pending (only the ones JNI allows then are exempt).
void touch(JNIEnv* env) {
    // Only counts: the call still goes ahead, and the test reads the counter later. Entries that
    // JNI permits with an exception pending, such as the Release functions, skip this.
    if (E(env).exceptionPending()) {
        ++E(env).callsWithExceptionPending;
    }
}

// Aborts instead of returning, so a native never carries on with an invented result.
[[noreturn]] void unexpectedCall() {
    std::fprintf(stderr, "fake JNIEnv: a JNI function without a fake was called\n");
    std::abort();
}

// Takes one to three bytes per unit. U+20AC becomes E2 82 AC, and a surrogate pair becomes two
// three-byte groups, six bytes in all.
std::string utf8Of(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {  // modified UTF-8 of UTF-16 units (surrogates encoded one by one)
        // Zero is kept out of the one-byte form and becomes C0 80 below, so the only zero byte a
        // reader of the C string meets is the terminator.
        if (c != 0 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Reverses `utf8Of`, turning C0 80 back into a zero unit. The input must be well formed and
// zero-terminated: the lead byte alone decides whether two or three bytes are consumed.
std::u16string fromModifiedUtf8(const char* p) {
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    while (*s) {
        if (*s < 0x80) {
            out += char16_t(*s++);
        } else if ((*s & 0xE0) == 0xC0) {
            out += char16_t(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
            s += 2;
        } else {
            out += char16_t(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
            s += 3;
        }
    }
    return out;
}

// Has no general definition, so using an element type without a specialization below fails at link
// time. The Value's kind is not checked: an int array read as bytes shows the empty `bytes`
// vector.
template <class T>
std::vector<T>& elementsOf(Value* v);
template <>
std::vector<jbyte>& elementsOf(Value* v) {
    return v->bytes;
}
template <>
std::vector<jint>& elementsOf(Value* v) {
    return v->ints;
}
template <>
std::vector<jfloat>& elementsOf(Value* v) {
    return v->floats;
}
template <>
std::vector<jdouble>& elementsOf(Value* v) {
    return v->doubles;
}
template <>
std::vector<jchar>& elementsOf(Value* v) {
    return v->jchars;
}

// The first element of a region of an array, or null with the JVM's bounds error raised.
template <class T>
T* regionStart(JNIEnv* env, jarray a, jsize start, jsize len) {
    touch(env);
    Env& e = E(env);
    auto& v = elementsOf<T>(e.value(a));
    // Negatives are tested before the casts, and the sum is taken in size_t so that two large
    // jsize values cannot wrap. With 4 elements, start 2 and len 3 give 5 and raise, while start 4
    // and len 0 pass.
    if (start < 0 || len < 0 || size_t(start) + size_t(len) > v.size()) {
        e.raise("java/lang/ArrayIndexOutOfBoundsException", "fake");
        return nullptr;
    }
    return v.data() + start;
}

template <class T>
void setRegion(JNIEnv* env, jarray a, jsize start, jsize len, const T* in) {
    // Recorded before the bounds check, so a refused write is listed too.
    E(env).regionWrites.emplace_back(start, len);
    if (T* at = regionStart<T>(env, a, start, len)) std::memcpy(at, in, sizeof(T) * len);
}

// A new array the test makes the JVM refuse (OutOfMemoryError pending).
bool refuseNewArray(JNIEnv* env) {
    touch(env);
    Env& e = E(env);
    if (e.failNewArrays) e.raise("java/lang/OutOfMemoryError", "fake");
    return e.failNewArrays;
}

// The callbacks take two object arguments: record them and raise what the test staged.
void staticCall(JNIEnv* env, bool returnsBoolean, va_list args) {
    touch(env);
    Env& e = E(env);
    // Each va_arg advances the list, so the two reads must stay in this order.
    jobject first = va_arg(args, jobject);
    jobject second = va_arg(args, jobject);
    // Recorded before anything is raised, so a callback that throws still shows up in
    // `staticCalls`.
    e.staticCalls.push_back({returnsBoolean, first, second});
    if (!e.staticCallThrows.empty()) e.raise(e.staticCallThrows, "thrown by the callback");
}

template <class T>
T* getElements(JNIEnv* env, jarray a, jboolean* isCopy) {
    touch(env);
    Env& e = E(env);
    // Counted before the staged failure: a refused get adds to the gets but leaves nothing to
    // release.
    ++e.arrayElementGets;
    if (e.failArrayElements) {
        e.raise("java/lang/OutOfMemoryError", "fake");
        return nullptr;
    }
    if (isCopy) *isCopy = JNI_TRUE;
    auto& v = elementsOf<T>(e.value(a));
    // Always a separate copy, so native writes reach the array only through `releaseElements`. The
    // extra element keeps the request above zero bytes for an empty array; malloc(0) may return
    // null, which a native would take for a failure.
    T* copy = static_cast<T*>(std::malloc(sizeof(T) * (v.size() + 1)));
    std::memcpy(copy, v.data(), sizeof(T) * v.size());
    return copy;
}

// Mode 0 copies back and frees, JNI_COMMIT copies back and keeps the buffer, JNI_ABORT frees
// without copying. A commit followed by a final release therefore counts as two releases.
template <class T>
void releaseElements(JNIEnv* env, jarray a, T* p, jint mode) {
    Env& e = E(env);
    ++e.arrayElementReleases;
    e.releaseModes.push_back(mode);
    if (mode != JNI_ABORT) {
        auto& v = elementsOf<T>(e.value(a));
        std::memcpy(v.data(), p, sizeof(T) * v.size());
    }
    if (mode != JNI_COMMIT) std::free(p);
}

template <class T>
void getRegion(JNIEnv* env, jarray a, jsize start, jsize len, T* out) {
    Env& e = E(env);
    ++e.arrayRegionCopies;
    if (e.failArrayRegion) {
        // Needed only on this path; otherwise `regionStart` does the counting, and calling it up
        // front would count one call twice.
        touch(env);
        e.raise("java/lang/OutOfMemoryError", "fake");
        return;
    }
    if (const T* at = regionStart<T>(env, a, start, len)) std::memcpy(out, at, sizeof(T) * len);
}

}  // namespace

// Counts every call that reaches it, staged or not, and fails on an exact match only. With
// failOnCall["NewString"] = 2, the first call succeeds, the second raises, and the third succeeds
// again.
bool Env::failNow(const char* function) {
    const int n = ++calls[function];
    auto it = failOnCall.find(function);
    if (it != failOnCall.end() && it->second == n) {
        raise("java/lang/OutOfMemoryError", function);
        return true;
    }
    return false;
}

// Handles are addresses of these records. A deque keeps existing elements in place when it grows
// at the end, which a vector would not, and nothing is removed before the Env goes away.
Value* Env::make(Kind kind) {
    values_.emplace_back();
    values_.back().kind = kind;
    return &values_.back();
}

// The array makers apply no staged failures, so tests can build inputs while failures are armed;
// table entries check for refusal before calling them.
jbyteArray Env::byteArray(std::vector<jbyte> bytes) {
    Value* v = make(Kind::ByteArray);
    v->bytes = std::move(bytes);
    return reinterpret_cast<jbyteArray>(v);
}
jintArray Env::intArray(std::vector<jint> ints) {
    Value* v = make(Kind::IntArray);
    v->ints = std::move(ints);
    return reinterpret_cast<jintArray>(v);
}
jfloatArray Env::floatArray(std::vector<jfloat> floats) {
    Value* v = make(Kind::FloatArray);
    v->floats = std::move(floats);
    return reinterpret_cast<jfloatArray>(v);
}
jdoubleArray Env::doubleArray(std::vector<jdouble> doubles) {
    Value* v = make(Kind::DoubleArray);
    v->doubles = std::move(doubles);
    return reinterpret_cast<jdoubleArray>(v);
}
jstring Env::string(const std::u16string& chars) {
    Value* v = make(Kind::String);
    v->chars = chars;
    return reinterpret_cast<jstring>(v);
}
// Stops at the first zero byte because it passes through a C string; a zero unit has to be written
// as C0 80.
jstring Env::utf8String(const std::string& ascii) { return string(fromModifiedUtf8(ascii.c_str())); }
jobjectArray Env::objectArray(std::vector<jobject> elements) {
    Value* v = make(Kind::ObjectArray);
    // A null reference stays a null element.
    for (jobject o : elements) v->elements.push_back(value(o));
    return reinterpret_cast<jobjectArray>(v);
}

Env::Env() {
    void** slots = reinterpret_cast<void**>(&table_);
    // Must run before the entries below are assigned, since it overwrites the whole table.
    for (size_t i = 0; i < sizeof(table_) / sizeof(void*); ++i) {
        slots[i] = reinterpret_cast<void*>(&unexpectedCall);
    }
    // The slots point into this very object, which is why an Env can be neither copied nor
    // assigned.
    slot_.env.functions = &table_;
    slot_.owner = this;
    // Only GetEnv gets an entry; a native that uses another JavaVM function needs one added here.
    std::memset(&vmTable_, 0, sizeof vmTable_);
    vmTable_.GetEnv = [](JavaVM* vm, void** out, jint) -> jint {
        Env& e = *reinterpret_cast<VmSlot*>(vm)->owner;
        // A staged code such as JNI_EDETACHED comes back with a null environment. The requested
        // version is not looked at.
        if (e.getEnvResult != JNI_OK) {
            *out = nullptr;
            return e.getEnvResult;
        }
        *out = e.env();
        return JNI_OK;
    };
    vmSlot_.vm.functions = &vmTable_;
    vmSlot_.owner = this;
    JNINativeInterface_& t = table_;

    t.ExceptionCheck = [](JNIEnv* env) -> jboolean { return E(env).exceptionPending() ? JNI_TRUE : JNI_FALSE; };
    t.ExceptionOccurred = [](JNIEnv* env) -> jthrowable {
        // Each call makes a fresh, unnamed object that merely says "something is pending"; the
        // class and message stay in the Env.
        return E(env).exceptionPending() ? reinterpret_cast<jthrowable>(E(env).make(Kind::Object)) : nullptr;
    };
    t.ExceptionClear = [](JNIEnv* env) {
        E(env).pendingClass.clear();
        E(env).pendingMessage.clear();
    };
    // The record stays alive, so a test can still inspect a value whose local reference was
    // deleted.
    t.DeleteLocalRef = [](JNIEnv* env, jobject) { ++E(env).localRefsDeleted; };
    t.FindClass = [](JNIEnv* env, const char* name) -> jclass {
        touch(env);
        Env& e = E(env);
        if (e.missingClasses.count(name)) {
            e.raise("java/lang/NoClassDefFoundError", name);
            return nullptr;
        }
        // Lists successful lookups only. Each one makes a new Class record, so two lookups of one
        // class give different handles with equal `className`.
        e.foundClasses.push_back(name);
        Value* v = e.make(Kind::Class);
        v->className = name;
        return reinterpret_cast<jclass>(v);
    };
    t.GetObjectClass = [](JNIEnv* env, jobject o) -> jclass {
        touch(env);
        Value* v = E(env).make(Kind::Class);
        v->className = E(env).value(o)->className;
        return reinterpret_cast<jclass>(v);
    };
    t.ThrowNew = [](JNIEnv* env, jclass cls, const char* message) -> jint {
        touch(env);
        // Replaces an exception already pending; `touch` has counted that case by then.
        E(env).raise(E(env).value(cls)->className, message ? message : "");
        return 0;
    };
    t.GetMethodID = [](JNIEnv* env, jclass, const char*, const char*) -> jmethodID {
        touch(env);
        // Any non-null id will do: no call entry reads it, so the name and signature are not
        // verified.
        return reinterpret_cast<jmethodID>(1);
    };
    t.GetStaticMethodID = [](JNIEnv* env, jclass, const char*, const char*) -> jmethodID {
        touch(env);
        return reinterpret_cast<jmethodID>(1);
    };
    // The C++ wrapper NewObject packs its arguments and calls this V entry. A refusal through
    // `failNewObjectOf` comes first and does not advance the "NewObject" count.
    t.NewObjectV = [](JNIEnv* env, jclass cls, jmethodID, va_list) -> jobject {
        touch(env);
        if (E(env).failNewObjectOf.count(E(env).value(cls)->className)) {
            E(env).raise("java/lang/OutOfMemoryError", "fake");
            return nullptr;
        }
        if (E(env).failNow("NewObject")) return nullptr;
        Value* v = E(env).make(Kind::Object);
        v->className = E(env).value(cls)->className;
        return reinterpret_cast<jobject>(v);
    };
    t.NewObjectArray = [](JNIEnv* env, jsize n, jclass cls, jobject init) -> jobjectArray {
        // While `failNewArrays` is set, the short circuit skips `failNow`, so such refusals do not
        // use up a call number in `failOnCall`.
        if (refuseNewArray(env) || E(env).failNow("NewObjectArray")) return nullptr;
        Value* v = E(env).make(Kind::ObjectArray);
        v->className = E(env).value(cls)->className;
        // All n elements point to the same initial record, or are null when `init` is null.
        v->elements.assign(size_t(n), E(env).value(init));
        return reinterpret_cast<jobjectArray>(v);
    };
    t.SetObjectArrayElement = [](JNIEnv* env, jobjectArray a, jsize i, jobject o) {
        touch(env);
        E(env).value(a)->elements.at(size_t(i)) = E(env).value(o);
    };
    t.NewByteArray = [](JNIEnv* env, jsize n) -> jbyteArray {
        if (refuseNewArray(env) || E(env).failNow("NewByteArray")) return nullptr;
        return E(env).byteArray(std::vector<jbyte>(size_t(n)));
    };
    t.GetPrimitiveArrayCritical = [](JNIEnv* env, jarray a, jboolean* isCopy) -> void* {
        touch(env);
        if (E(env).failNow("GetPrimitiveArrayCritical")) return nullptr;
        if (isCopy) *isCopy = JNI_FALSE;
        // Hands out the array's own storage, byte arrays only. Writes show at once, so the release
        // below has nothing to copy or free, and JNI_ABORT undoes nothing.
        return E(env).value(a)->bytes.data();
    };
    t.ReleasePrimitiveArrayCritical = [](JNIEnv* env, jarray, void*, jint mode) {
        E(env).releaseModes.push_back(mode);
    };
    t.CallBooleanMethodV = [](JNIEnv* env, jobject, jmethodID, va_list) -> jboolean {
        touch(env);
        return JNI_TRUE;
    };
    t.GetArrayLength = [](JNIEnv* env, jarray a) -> jsize {
        touch(env);
        Value* v = E(env).value(a);
        switch (v->kind) {
            case Kind::ByteArray:
                return jsize(v->bytes.size());
            case Kind::IntArray:
                return jsize(v->ints.size());
            case Kind::FloatArray:
                return jsize(v->floats.size());
            case Kind::DoubleArray:
                return jsize(v->doubles.size());
            case Kind::LongArray:
                return jsize(v->longs.size());
            case Kind::ObjectArray:
                return jsize(v->elements.size());
            case Kind::CharArray:
                return jsize(v->jchars.size());
            default:
                // Does not return, so a kind without a length needs no value here.
                unexpectedCall();
        }
    };
    // The element type is spelled out because `getElements` has it only in its return type; the
    // release and region entries deduce it from their pointer.
    t.GetByteArrayElements = [](JNIEnv* env, jbyteArray a, jboolean* c) { return getElements<jbyte>(env, a, c); };
    t.GetIntArrayElements = [](JNIEnv* env, jintArray a, jboolean* c) { return getElements<jint>(env, a, c); };
    t.GetFloatArrayElements = [](JNIEnv* env, jfloatArray a, jboolean* c) { return getElements<jfloat>(env, a, c); };
    t.GetDoubleArrayElements = [](JNIEnv* env, jdoubleArray a, jboolean* c) { return getElements<jdouble>(env, a, c); };
    t.ReleaseByteArrayElements = [](JNIEnv* env, jbyteArray a, jbyte* p, jint m) { releaseElements(env, a, p, m); };
    t.ReleaseIntArrayElements = [](JNIEnv* env, jintArray a, jint* p, jint m) { releaseElements(env, a, p, m); };
    t.ReleaseFloatArrayElements = [](JNIEnv* env, jfloatArray a, jfloat* p, jint m) { releaseElements(env, a, p, m); };
    t.ReleaseDoubleArrayElements = [](JNIEnv* env, jdoubleArray a, jdouble* p, jint m) {
        releaseElements(env, a, p, m);
    };
    t.GetByteArrayRegion = [](JNIEnv* env, jbyteArray a, jsize s, jsize n, jbyte* o) { getRegion(env, a, s, n, o); };
    t.GetIntArrayRegion = [](JNIEnv* env, jintArray a, jsize s, jsize n, jint* o) { getRegion(env, a, s, n, o); };
    t.GetFloatArrayRegion = [](JNIEnv* env, jfloatArray a, jsize s, jsize n, jfloat* o) { getRegion(env, a, s, n, o); };
    t.GetDoubleArrayRegion = [](JNIEnv* env, jdoubleArray a, jsize s, jsize n, jdouble* o) {
        getRegion(env, a, s, n, o);
    };
    t.NewCharArray = [](JNIEnv* env, jsize n) -> jcharArray {
        // No `failNow` here: only `failNewArrays` can refuse a char array, and the same holds for
        // float arrays.
        if (refuseNewArray(env)) return nullptr;
        Value* v = E(env).make(Kind::CharArray);
        v->jchars.assign(size_t(n), 0);
        return reinterpret_cast<jcharArray>(v);
    };
    t.SetCharArrayRegion = [](JNIEnv* env, jcharArray a, jsize s, jsize n, const jchar* in) {
        setRegion(env, a, s, n, in);
    };
    t.GetObjectArrayElement = [](JNIEnv* env, jobjectArray a, jsize i) -> jobject {
        touch(env);
        return reinterpret_cast<jobject>(E(env).value(a)->elements.at(size_t(i)));
    };
    t.GetStringLength = [](JNIEnv* env, jstring s) -> jsize {
        touch(env);
        return jsize(E(env).value(s)->chars.size());
    };
    t.GetStringUTFChars = [](JNIEnv* env, jstring s, jboolean* isCopy) -> const char* {
        touch(env);
        Env& e = E(env);
        ++e.stringCharGets;
        if (e.failStringChars || e.value(s)->failChars) {
            e.raise("java/lang/OutOfMemoryError", "fake");
            return nullptr;
        }
        if (isCopy) *isCopy = JNI_TRUE;
        const std::string utf = utf8Of(e.value(s)->chars);
        char* copy = static_cast<char*>(std::malloc(utf.size() + 1));
        // The extra byte copies the terminator, which natives rely on to find the end.
        std::memcpy(copy, utf.c_str(), utf.size() + 1);
        return copy;
    };
    t.ReleaseStringUTFChars = [](JNIEnv* env, jstring, const char* p) {
        ++E(env).stringCharReleases;
        std::free(const_cast<char*>(p));
    };
    t.GetStringChars = [](JNIEnv* env, jstring s, jboolean* isCopy) -> const jchar* {
        touch(env);
        Env& e = E(env);
        ++e.stringCharGets;
        if (e.failStringChars || e.value(s)->failChars) {
            e.raise("java/lang/OutOfMemoryError", "fake");
            return nullptr;
        }
        if (isCopy) *isCopy = JNI_TRUE;
        const std::u16string& chars = e.value(s)->chars;
        // The spare unit only keeps the allocation non-empty and is not set to zero; natives must
        // take the length from GetStringLength.
        auto* copy = static_cast<jchar*>(std::malloc(sizeof(jchar) * (chars.size() + 1)));
        std::memcpy(copy, chars.data(), sizeof(jchar) * chars.size());
        return copy;
    };
    t.ReleaseStringChars = [](JNIEnv* env, jstring, const jchar* p) {
        ++E(env).stringCharReleases;
        std::free(const_cast<jchar*>(p));
    };
    t.NewStringUTF = [](JNIEnv* env, const char* utf) -> jstring {
        touch(env);
        Env& e = E(env);
        ++e.newStringUtfCalls;
        // Unlike `failOnCall`, this fails from the given call onward: with 3, calls 1 and 2
        // succeed and all later ones raise.
        if (e.failNewStringUtfFrom > 0 && e.newStringUtfCalls >= e.failNewStringUtfFrom) {
            e.raise("java/lang/OutOfMemoryError", "fake");
            return nullptr;
        }
        if (e.failNow("NewStringUTF")) return nullptr;
        return e.string(fromModifiedUtf8(utf));
    };
    // Only counts; the exception stays pending until ExceptionClear.
    t.ExceptionDescribe = [](JNIEnv* env) { ++E(env).exceptionsDescribed; };
    t.NewGlobalRef = [](JNIEnv* env, jobject o) -> jobject {
        touch(env);
        // The same handle serves as the global reference, because records live as long as the Env.
        return o;
    };
    t.NewFloatArray = [](JNIEnv* env, jsize n) -> jfloatArray {
        return refuseNewArray(env) ? nullptr : E(env).floatArray(std::vector<jfloat>(size_t(n)));
    };
    t.SetFloatArrayRegion = [](JNIEnv* env, jfloatArray a, jsize s, jsize n, const jfloat* in) {
        setRegion(env, a, s, n, in);
    };
    t.SetByteArrayRegion = [](JNIEnv* env, jbyteArray a, jsize s, jsize n, const jbyte* in) {
        setRegion(env, a, s, n, in);
    };
    t.CallStaticVoidMethodV = [](JNIEnv* env, jclass, jmethodID, va_list args) { staticCall(env, false, args); };
    t.CallStaticBooleanMethodV = [](JNIEnv* env, jclass, jmethodID, va_list args) -> jboolean {
        staticCall(env, true, args);
        // Returned even when the callback has raised, so natives must check for the exception
        // before using the answer.
        return E(env).staticBooleanResult;
    };
    t.NewString = [](JNIEnv* env, const jchar* chars, jsize n) -> jstring {
        touch(env);
        if (E(env).failNow("NewString")) return nullptr;
        // Built from the explicit length, so zero units inside the text survive.
        return E(env).string(std::u16string(reinterpret_cast<const char16_t*>(chars), size_t(n)));
    };
}

}  // namespace fakejni
