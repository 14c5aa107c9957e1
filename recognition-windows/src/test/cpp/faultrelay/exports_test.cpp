// The shipped faultrelay.dll under Wine: its two exports called through our own JNIEnv table, with the
// recording fake sentry.dll beside it in the bench folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "fake_jni.h"
#include "fake_sentry.h"

namespace {

using Initialize = jboolean(JNICALL*)(JNIEnv*, jclass, jstring, jstring, jstring, jstring);
using Close = void(JNICALL*)(JNIEnv*, jclass);

// Pointers into the two loaded libraries. bench() returns early when a library is missing, so
// whatever could not be looked up stays null and SetUp stops the test before it is used.
struct Bench {
    HMODULE library = nullptr;
    Initialize initialize = nullptr;
    Close close = nullptr;
    FakeSentryReset reset = nullptr;
    FakeSentryCalls calls = nullptr;
    FakeSentryLiveOptions liveOptions = nullptr;
};

// The detour through void* keeps compilers from warning about a cast between unlike function
// types. A missing export comes back as null, which SetUp turns into a failed assertion.
template <class F>
F symbol(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The libraries are loaded once for the process and are not freed here, so a start made in one
// test is still in force in the next one until SetUp closes it.
const Bench& bench() {
    static const Bench b = [] {
        Bench out;
        out.library = LoadLibraryW(L"faultrelay.dll");
        if (out.library == nullptr) return out;
        out.initialize = symbol<Initialize>(
            out.library, "Java_com_zunth_recognition_windows_crash_WindowsNativeCrashRuntime_nativeInitialize");
        out.close = symbol<Close>(out.library,
                                  "Java_com_zunth_recognition_windows_crash_WindowsNativeCrashRuntime_nativeClose");
        // Looked up rather than loaded: the controls must belong to the sentry.dll that is already
        // in the process with faultrelay.dll, because the log lives inside that module.
        HMODULE sdk = GetModuleHandleW(L"sentry.dll");
        if (sdk == nullptr) return out;
        out.reset = symbol<FakeSentryReset>(sdk, "fake_sentry_reset");
        out.calls = symbol<FakeSentryCalls>(sdk, "fake_sentry_calls");
        out.liveOptions = symbol<FakeSentryLiveOptions>(sdk, "fake_sentry_live_options");
        return out;
    }();
    return b;
}

// Builds the whole log of a start that got as far as sentry_init. The arguments are pasted in
// unchanged, so they must already carry the fake's quotes and escapes; the order of the lines is
// part of what is tested.
std::string startCalls(const std::string& db, const std::string& handler, const std::string& release,
                       const std::string& environment) {
    return "sentry_options_new()\n"
           "sentry_options_set_database_pathw(" +
           db +
           ")\n"
           "sentry_options_set_handler_pathw(" +
           handler +
           ")\n"
           "sentry_options_set_release(" +
           release +
           ")\n"
           "sentry_options_set_environment(" +
           environment +
           ")\n"
           "sentry_options_set_auto_session_tracking(0)\n"
           "sentry_options_set_crashpad_limit_stack_capture_to_sp(1)\n"
           "sentry_options_set_cache_keep(2)\n"
           "sentry_options_set_cache_max_items(20)\n"
           "sentry_init()\n";
}

struct FaultrelayDll : ::testing::Test {
    fakejni::Env fake;
    const Bench& b = bench();

    void SetUp() override {
        ASSERT_NE(b.library, nullptr) << "faultrelay.dll did not load beside the fake sentry.dll";
        ASSERT_TRUE(b.initialize && b.close && b.reset && b.calls && b.liveOptions);
        // Ends a run left by an earlier test, which would turn the next start into a no-op. The
        // reset has to come second, since this close may itself write sentry_close() to the log.
        b.close(fake.env(), nullptr);
        b.reset(0, 0);
    }

    jboolean start(jstring db, jstring handler, jstring release, jstring environment) {
        return b.initialize(fake.env(), nullptr, db, handler, release, environment);
    }
    std::string calls() const { return b.calls(); }
};

TEST_F(FaultrelayDll, StartRecordsTheTenCallsWithUtf16PathsAndNullNamesAsEmpty) {
    EXPECT_EQ(start(fake.string(u"C:\\db-\u00e9"), fake.string(u"C:\\h.exe"), nullptr, nullptr), JNI_TRUE);
    EXPECT_EQ(calls(), startCalls("\"C:\\u005Cdb-\\u00E9\"", "\"C:\\u005Ch.exe\"", "\"\"", "\"\""));
    EXPECT_EQ(b.liveOptions(), 0);
    // Each string buffer borrowed from the JVM has to be given back.
    EXPECT_EQ(fake.stringCharGets, fake.stringCharReleases);
}

TEST_F(FaultrelayDll, SecondInitializeReturnsTrueWithoutReadingOrCalling) {
    ASSERT_EQ(start(fake.string(u"C:\\db"), fake.string(u"C:\\h.exe"), fake.string(u"r"), fake.string(u"e")), JNI_TRUE);
    // Both failures are scripted and the next start gets null paths, so a second pass through the
    // SDK could not return JNI_TRUE. This also empties the log of the first start.
    b.reset(1, 1);
    const int gets = fake.stringCharGets;
    EXPECT_EQ(start(nullptr, nullptr, nullptr, nullptr), JNI_TRUE);
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(fake.stringCharGets, gets);
}

TEST_F(FaultrelayDll, EmptyNullOrUnreadablePathFailsBeforeAnyOptions) {
    jstring unreadable = fake.string(u"C:\\db");
    fake.value(unreadable)->failChars = true;
    struct Case {
        const char* what;
        jstring db, handler;
    } cases[] = {
        {"empty database", fake.string(u""), fake.string(u"C:\\h.exe")},
        {"null handler", fake.string(u"C:\\db"), nullptr},
        {"unreadable database", unreadable, fake.string(u"C:\\h.exe")},
    };
    // The log is not reset between the cases, so a call made by one of them would fail the later
    // ones too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(start(c.db, c.handler, fake.string(u"r"), fake.string(u"e")), JNI_FALSE);
        EXPECT_EQ(calls(), "");
        EXPECT_FALSE(fake.exceptionPending());
    }
    EXPECT_EQ(fake.callsWithExceptionPending, 0);
}

// Unlike a path, a release that cannot be read does not stop the start. The JVM error has to be
// cleared before the next JNI call, which callsWithExceptionPending checks.
TEST_F(FaultrelayDll, UnreadableReleaseClearsTheErrorAndGoesOnWithEmpty) {
    jstring release = fake.string(u"r");
    fake.value(release)->failChars = true;
    EXPECT_EQ(start(fake.string(u"C:\\db"), fake.string(u"C:\\h.exe"), release, fake.string(u"e")), JNI_TRUE);
    EXPECT_EQ(calls(), startCalls("\"C:\\u005Cdb\"", "\"C:\\u005Ch.exe\"", "\"\"", "\"e\""));
    EXPECT_FALSE(fake.exceptionPending());
    EXPECT_EQ(fake.callsWithExceptionPending, 0);
}

TEST_F(FaultrelayDll, NoOptionsOrRefusedStartFailAndTheNextCallTriesAgain) {
    b.reset(1, 0);
    EXPECT_EQ(start(fake.string(u"C:\\db"), fake.string(u"C:\\h.exe"), fake.string(u"r"), fake.string(u"e")),
              JNI_FALSE);
    EXPECT_EQ(calls(), "sentry_options_new()\n");

    b.reset(0, 1);
    EXPECT_EQ(start(fake.string(u"C:\\db"), fake.string(u"C:\\h.exe"), fake.string(u"r"), fake.string(u"e")),
              JNI_FALSE);
    EXPECT_EQ(calls(), startCalls("\"C:\\u005Cdb\"", "\"C:\\u005Ch.exe\"", "\"r\"", "\"e\""));
    // The fake takes the options over even when sentry_init reports failure, so a count of 0 shows
    // that none were left behind.
    EXPECT_EQ(b.liveOptions(), 0);

    // The new values in this third start prove that nothing from the two failed ones was kept.
    b.reset(0, 0);
    EXPECT_EQ(start(fake.string(u"C:\\db2"), fake.string(u"C:\\h2.exe"), fake.string(u"r2"), fake.string(u"e2")),
              JNI_TRUE);
    EXPECT_EQ(calls(), startCalls("\"C:\\u005Cdb2\"", "\"C:\\u005Ch2.exe\"", "\"r2\"", "\"e2\""));
}

TEST_F(FaultrelayDll, CloseOnlyWhenRunningAndThenStartsAnew) {
    b.close(fake.env(), nullptr);
    EXPECT_EQ(calls(), "");
    ASSERT_EQ(start(fake.string(u"C:\\db"), fake.string(u"C:\\h.exe"), fake.string(u"r"), fake.string(u"e")), JNI_TRUE);
    // Empties the log of the start without ending the run, so the two closes below must add up to
    // one sentry_close() line.
    b.reset(0, 0);
    b.close(fake.env(), nullptr);
    b.close(fake.env(), nullptr);
    EXPECT_EQ(calls(), "sentry_close()\n");

    b.reset(0, 0);
    EXPECT_EQ(start(fake.string(u"C:\\db"), fake.string(u"C:\\h.exe"), fake.string(u"r"), fake.string(u"e")), JNI_TRUE);
    EXPECT_EQ(calls(), startCalls("\"C:\\u005Cdb\"", "\"C:\\u005Ch.exe\"", "\"r\"", "\"e\""));
}

}  // namespace
