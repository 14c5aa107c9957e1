// Small shared JNI toolkit of the native libraries: Java string views and conversion, the exception hand-over
// at the boundary and the guard that runs every native's body, read-only array access, local-reference
// ownership, overflow-free size arithmetic and the process-wide session registry. Header-only, so each
// library carries its own copy and none links another.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "winrt/hresult_error.h"

namespace jni {

// ---- size arithmetic -------------------------------------------------------------------------------------

// a × b as a non-negative 64-bit value, or nothing when either is negative or the product overflows.
inline std::optional<int64_t> checkedProduct(int64_t a, int64_t b) {
    int64_t out = 0;
    if (a < 0 || b < 0 || __builtin_mul_overflow(a, b, &out)) {
        return std::nullopt;
    }
    return out;
}

inline std::optional<int64_t> checkedProduct(int64_t a, int64_t b, int64_t c) {
    auto ab = checkedProduct(a, b);
    return ab ? checkedProduct(*ab, c) : std::nullopt;
}

// True when an array of `length` elements holds at least a × b elements (products without overflow).
inline bool lengthCovers(int64_t length, int64_t a, int64_t b) {
    auto need = checkedProduct(a, b);
    return need && length >= *need;
}

// ---- exceptions --------------------------------------------------------------------------------------------

inline bool pending(JNIEnv* env) { return env->ExceptionCheck() == JNI_TRUE; }

// Throws `className` with `message`, replacing whatever was pending. When the class cannot be found the JVM's
// own lookup error stays pending and nothing else is thrown.
inline void throwNew(JNIEnv* env, const char* className, const char* message) {
    if (pending(env)) {
        env->ExceptionClear();
    }
    jclass cls = env->FindClass(className);
    if (cls == nullptr) {
        return;
    }
    env->ThrowNew(cls, message);
    env->DeleteLocalRef(cls);
}

inline void throwIllegalState(JNIEnv* env, const char* message) {
    throwNew(env, "java/lang/IllegalStateException", message);
}

inline void throwIllegalArgument(JNIEnv* env, const char* message) {
    throwNew(env, "java/lang/IllegalArgumentException", message);
}

// Raised inside a native when a JNI call failed and left the JVM's exception pending: the boundary then
// returns its failure value and throws nothing of its own on top.
struct JavaPending {};

// Throws JavaPending when `value` is null (a JNI allocation or lookup failed).
template <class T>
inline T require(T value) {
    if (value == nullptr) {
        throw JavaPending{};
    }
    return value;
}

// ---- the guard at the boundary ------------------------------------------------------------------------------

namespace detail {
template <class On>
void onException(JNIEnv* env, const On& on, const std::exception& error) {
    if constexpr (requires { on.exception(env, error); }) {
        on.exception(env, error);
    } else {
        on.unknown(env);
    }
}
}  // namespace detail

// Runs a native's body and converts whatever escapes it, always in this order, then returns `failure`:
//   JavaPending                the JVM's own error is pending      on.javaPending(env)
//   winrt_lite::HresultError   a failed platform call              on.platform(env, error)
//   std::bad_alloc                                                 on.outOfMemory(env)
//   std::runtime_error         the library's own failure texts     on.message(env, error)
//   std::exception                                                 on.exception(env, error)
//   anything else                                                  on.unknown(env)
// `On` holds one library's (or one native's) reactions, and only those it tells apart: a missing reaction
// falls to on.exception for the standard and platform errors, and to on.unknown for the rest.
template <class R, class On, class Body>
R guarded(JNIEnv* env, const On& on, R failure, Body&& body) {
    try {
        return body();
    } catch (const JavaPending&) {
        if constexpr (requires { on.javaPending(env); }) {
            on.javaPending(env);
        } else {
            on.unknown(env);
        }
    } catch (const winrt_lite::HresultError& error) {
        if constexpr (requires { on.platform(env, error); }) {
            on.platform(env, error);
        } else {
            detail::onException(env, on, error);
        }
    } catch (const std::bad_alloc& error) {
        if constexpr (requires { on.outOfMemory(env); }) {
            on.outOfMemory(env);
        } else {
            detail::onException(env, on, error);
        }
    } catch (const std::runtime_error& error) {
        if constexpr (requires { on.message(env, error); }) {
            on.message(env, error);
        } else {
            detail::onException(env, on, error);
        }
    } catch (const std::exception& error) {
        detail::onException(env, on, error);
    } catch (...) {
        on.unknown(env);
    }
    return failure;
}

// The same for a native without a result.
template <class On, class Body>
void guarded(JNIEnv* env, const On& on, Body&& body) {
    guarded(env, on, 0, [&] {
        body();
        return 0;
    });
}

// ---- local references --------------------------------------------------------------------------------------

// Owns one local reference and deletes it when it goes out of scope.
template <class T = jobject>
class LocalRef {
public:
    LocalRef() = default;
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    LocalRef(LocalRef&& other) noexcept : env_(other.env_), ref_(other.release()) {}
    LocalRef& operator=(LocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            env_ = other.env_;
            ref_ = other.release();
        }
        return *this;
    }
    ~LocalRef() { reset(); }

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    // Hands the reference to the caller (typically as the native's return value).
    T release() { return std::exchange(ref_, nullptr); }
    void reset() {
        if (ref_ != nullptr) {
            env_->DeleteLocalRef(ref_);
            ref_ = nullptr;
        }
    }

private:
    JNIEnv* env_ = nullptr;
    T ref_ = nullptr;
};

// ---- strings -----------------------------------------------------------------------------------------------

// A Java string's characters for the length of one scope: its modified UTF-8 bytes (Utf8Chars) or its UTF-16
// units (Utf16Chars), given back to the JVM when the view ends. get() is null when the string is null (no JNI
// call is made) or when the JVM could not give the characters out (its error is then pending).
template <class Char>
class StringChars {
    static_assert(std::is_same_v<Char, char> || std::is_same_v<Char, char16_t>);

public:
    StringChars(JNIEnv* env, jstring value) : env_(env), value_(value) {
        if (value == nullptr) {
            return;
        }
        if constexpr (std::is_same_v<Char, char>) {
            chars_ = env->GetStringUTFChars(value, nullptr);
            size_ = chars_ != nullptr ? std::strlen(chars_) : 0;
        } else {
            const jsize length = env->GetStringLength(value);
            chars_ = reinterpret_cast<const char16_t*>(env->GetStringChars(value, nullptr));
            size_ = chars_ != nullptr ? static_cast<size_t>(length) : 0;
        }
    }
    StringChars(const StringChars&) = delete;
    StringChars& operator=(const StringChars&) = delete;
    ~StringChars() {
        if (chars_ == nullptr) {
            return;
        }
        if constexpr (std::is_same_v<Char, char>) {
            env_->ReleaseStringUTFChars(value_, chars_);
        } else {
            env_->ReleaseStringChars(value_, reinterpret_cast<const jchar*>(chars_));
        }
    }

    // Null-terminated for UTF-8; UTF-16 units are counted by size().
    const Char* get() const { return chars_; }
    // Bytes (UTF-8) or units (UTF-16), without a terminator.
    size_t size() const { return size_; }
    explicit operator bool() const { return chars_ != nullptr; }
    // A copy; empty when get() is null.
    std::basic_string<Char> str() const {
        return chars_ != nullptr ? std::basic_string<Char>(chars_, size_) : std::basic_string<Char>();
    }

private:
    JNIEnv* env_;
    jstring value_;
    const Char* chars_ = nullptr;
    size_t size_ = 0;
};

using Utf8Chars = StringChars<char>;
using Utf16Chars = StringChars<char16_t>;

// A Java string's modified UTF-8 bytes. Null, or a string the JVM cannot give out, reads as "".
inline std::string jstringToUtf8(JNIEnv* env, jstring value) { return Utf8Chars(env, value).str(); }

// A Java string's UTF-16 units (paths). Nothing when the string is null or its characters cannot be read;
// in the second case the JVM's error is pending.
inline std::optional<std::u16string> jstringToUtf16(JNIEnv* env, jstring value) {
    const Utf16Chars chars(env, value);
    if (!chars) {
        return std::nullopt;
    }
    return chars.str();
}

// An argument's text where a null or unreadable string counts as empty. The JVM's error from a failed read
// is cleared, so that the native can go on calling JNI.
template <class Char>
std::basic_string<Char> textOrEmpty(JNIEnv* env, jstring value) {
    std::basic_string<Char> text = StringChars<Char>(env, value).str();
    if (pending(env)) {
        env->ExceptionClear();
    }
    return text;
}

// A Java string from modified UTF-8 bytes; null when the JVM could not make it (its error is then pending).
inline jstring newStringUtf8(JNIEnv* env, const std::string& bytes) { return env->NewStringUTF(bytes.c_str()); }

inline jstring newStringUtf16(JNIEnv* env, const std::u16string& units) {
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

// ---- read-only primitive arrays ----------------------------------------------------------------------------

template <class Array>
struct ArrayTraits;

#define JNI_SUPPORT_ARRAY_TRAITS(ArrayType, Elem, Name)                                                     \
    template <>                                                                                             \
    struct ArrayTraits<ArrayType> {                                                                         \
        using Element = Elem;                                                                               \
        static Element* get(JNIEnv* env, ArrayType a) { return env->Get##Name##ArrayElements(a, nullptr); } \
        static void release(JNIEnv* env, ArrayType a, Element* p) {                                         \
            env->Release##Name##ArrayElements(a, p, JNI_ABORT);                                             \
        }                                                                                                   \
        static void copy(JNIEnv* env, ArrayType a, jsize n, Element* out) {                                 \
            env->Get##Name##ArrayRegion(a, 0, n, out);                                                      \
        }                                                                                                   \
    };
JNI_SUPPORT_ARRAY_TRAITS(jbyteArray, jbyte, Byte)
JNI_SUPPORT_ARRAY_TRAITS(jintArray, jint, Int)
JNI_SUPPORT_ARRAY_TRAITS(jfloatArray, jfloat, Float)
JNI_SUPPORT_ARRAY_TRAITS(jdoubleArray, jdouble, Double)
JNI_SUPPORT_ARRAY_TRAITS(jlongArray, jlong, Long)
#undef JNI_SUPPORT_ARRAY_TRAITS

// The elements of a Java array that a native only reads. They are given back with JNI_ABORT (nothing copied
// back) exactly once: by release() or, on every other path, by the destructor.
template <class Array>
class ReadOnlyElements {
public:
    using Element = typename ArrayTraits<Array>::Element;

    ReadOnlyElements(JNIEnv* env, Array array)
        : env_(env), array_(array), data_(array ? ArrayTraits<Array>::get(env, array) : nullptr) {}
    ReadOnlyElements(const ReadOnlyElements&) = delete;
    ReadOnlyElements& operator=(const ReadOnlyElements&) = delete;
    ~ReadOnlyElements() { release(); }

    // Null when the array was null or the JVM could not give out its elements (its error is then pending).
    const Element* data() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

    void release() {
        if (data_ != nullptr) {
            ArrayTraits<Array>::release(env_, array_, data_);
            data_ = nullptr;
        }
    }

private:
    JNIEnv* env_;
    Array array_;
    Element* data_;
};

// Length of a Java array, 0 for null.
inline jsize arrayLength(JNIEnv* env, jarray array) { return array ? env->GetArrayLength(array) : 0; }

// A copy of a whole Java array (empty for null). A failed copy leaves the JVM's error pending: JavaPending.
template <class Array>
std::vector<typename ArrayTraits<Array>::Element> copyElements(JNIEnv* env, Array array) {
    const jsize length = arrayLength(env, array);
    std::vector<typename ArrayTraits<Array>::Element> out(static_cast<size_t>(length));
    if (length > 0) {
        ArrayTraits<Array>::copy(env, array, length, out.data());
        if (pending(env)) {
            throw JavaPending{};
        }
    }
    return out;
}

// ---- session registry --------------------------------------------------------------------------------------

// Process-wide map from registry number to a shared session. Numbers start at 1 and are never reused; the
// mutex is held only to insert, look up and erase, and callers work on their shared reference outside it.
template <class Session>
class Registry {
public:
    int64_t insert(std::shared_ptr<Session> session) {
        std::lock_guard<std::mutex> lock(mutex_);
        const int64_t number = next_;
        sessions_.emplace(number, std::move(session));
        ++next_;  // only once the entry stands: a failed insert takes no number
        return number;
    }

    std::shared_ptr<Session> find(int64_t number) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = sessions_.find(number);
        return it == sessions_.end() ? nullptr : it->second;
    }

    // Removes the number and hands back its session (null when the number is not registered).
    std::shared_ptr<Session> erase(int64_t number) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = sessions_.find(number);
        if (it == sessions_.end()) {
            return nullptr;
        }
        auto session = std::move(it->second);
        sessions_.erase(it);
        return session;
    }

private:
    mutable std::mutex mutex_;
    std::map<int64_t, std::shared_ptr<Session>> sessions_;
    int64_t next_ = 1;
};

}  // namespace jni
