// The boundary toolkit: which reaction the guard picks for each kind of failure (and where a missing reaction
// falls), and the string views' hand-back of what they borrow from the JVM.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "fake_jni.h"
#include "jni_support.h"
#include "winrt/hresult_error.h"

namespace {

// Every reaction, each writing its name into `seen`.
struct AllReactions {
    std::string* seen;
    void javaPending(JNIEnv*) const { *seen = "javaPending"; }
    void platform(JNIEnv*, const winrt_lite::HresultError& e) const { *seen = "platform " + e.stage(); }
    void outOfMemory(JNIEnv*) const { *seen = "outOfMemory"; }
    void message(JNIEnv*, const std::runtime_error& e) const { *seen = std::string("message ") + e.what(); }
    void exception(JNIEnv*, const std::exception&) const { *seen = "exception"; }
    void unknown(JNIEnv*) const { *seen = "unknown"; }
};

// Only the two reactions every other one falls back to.
struct FallbackReactions {
    std::string* seen;
    void exception(JNIEnv*, const std::exception&) const { *seen = "exception"; }
    void unknown(JNIEnv*) const { *seen = "unknown"; }
};

template <class On>
std::string reactionTo(const std::function<void()>& raise) {
    fakejni::Env jni;
    std::string seen;
    const int result = jni::guarded(jni.env(), On{&seen}, -1, [&] {
        raise();
        return 7;
    });
    EXPECT_EQ(seen.empty() ? 7 : -1, result);
    return seen;
}

TEST(BoundaryGuard, EachFailureMeetsItsReactionOrFallsToTheNextGeneralOne) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        const char* all;
        const char* fallback;
    };
    const Case cases[] = {
        {"nothing", [] {}, "", ""},
        {"java pending", [] { throw jni::JavaPending{}; }, "javaPending", "unknown"},
        {"hresult", [] { throw winrt_lite::HresultError(winrt_lite::kEFail, std::string("open")); }, "platform open",
         "exception"},
        {"bad_alloc", [] { throw std::bad_alloc(); }, "outOfMemory", "exception"},
        {"runtime_error", [] { throw std::runtime_error("ours"); }, "message ours", "exception"},
        {"logic_error", [] { throw std::out_of_range("range"); }, "exception", "exception"},
        {"other", [] { throw 5; }, "unknown", "unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.all, reactionTo<AllReactions>(c.raise));
        EXPECT_EQ(c.fallback, reactionTo<FallbackReactions>(c.raise));
    }
}

TEST(StringViews, GiveBackWhatTheyBorrowAndTellNullFromUnreadable) {
    fakejni::Env jni;
    JNIEnv* env = jni.env();
    const jstring text = jni.string(u"k\u00e9y\U0001F600");
    {
        const jni::Utf16Chars units(env, text);
        ASSERT_TRUE(units);
        EXPECT_EQ(5u, units.size());
        EXPECT_EQ(u"k\u00e9y\U0001F600", units.str());
        const jni::Utf8Chars bytes(env, text);
        EXPECT_EQ(std::string(bytes.get()).size(), bytes.size());
    }
    EXPECT_EQ(2, jni.stringCharGets);
    EXPECT_EQ(2, jni.stringCharReleases);

    // A null string costs no JNI call; an unreadable one leaves the JVM's error pending.
    EXPECT_FALSE(jni::Utf8Chars(env, nullptr));
    EXPECT_EQ(2, jni.stringCharGets);
    jni.failStringChars = true;
    EXPECT_FALSE(jni::Utf16Chars(env, text));
    EXPECT_TRUE(jni.exceptionPending());

    // textOrEmpty reads the unreadable as empty and clears that error.
    EXPECT_EQ(u"", jni::textOrEmpty<char16_t>(env, text));
    EXPECT_FALSE(jni.exceptionPending());
    EXPECT_EQ(2, jni.stringCharReleases);
}

TEST(HresultText, EightDigitsInEitherCase) {
    EXPECT_EQ("0x8007000E", winrt_lite::FormatHresult(winrt_lite::kEOutOfMemory));
    EXPECT_EQ("0x8007000e", winrt_lite::FormatHresult(winrt_lite::kEOutOfMemory, winrt_lite::HexDigits::Lower));
    EXPECT_EQ("0x00000001", winrt_lite::FormatHresult(1));
    const winrt_lite::HresultError staged(winrt_lite::kEFail, std::string("buffer_lock"));
    EXPECT_EQ("buffer_lock", staged.stage());
    EXPECT_EQ(std::string("hresult 0x80004005"), staged.what());
    EXPECT_EQ("", winrt_lite::HresultError(winrt_lite::kEFail).stage());
}

}  // namespace
