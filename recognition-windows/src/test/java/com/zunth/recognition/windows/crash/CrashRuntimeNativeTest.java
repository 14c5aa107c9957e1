package com.zunth.recognition.windows.crash;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class CrashRuntimeNativeTest {
    private static final String DB = "C:/crash/db-\u00e9\u6570";
    private static final String HANDLER = "C:/crash/handler.exe";

    private static String startCalls(String db, String handler, String release, String environment) {
        return "sentry_options_new()\n"
                + "sentry_options_set_database_pathw(" + db + ")\n"
                + "sentry_options_set_handler_pathw(" + handler + ")\n"
                + "sentry_options_set_release(" + release + ")\n"
                + "sentry_options_set_environment(" + environment + ")\n"
                + "sentry_options_set_auto_session_tracking(0)\n"
                + "sentry_options_set_crashpad_limit_stack_capture_to_sp(1)\n"
                + "sentry_options_set_cache_keep(2)\n"
                + "sentry_options_set_cache_max_items(20)\n"
                + "sentry_init()\n";
    }

    @BeforeEach
    void stopped() {
        WindowsNativeCrashRuntime.nativeClose();
        FakeCrashSdk.reset(false, 0);
    }

    @Test
    void startPassesPathsAsUtf16AndNamesAsModifiedUtf8InOrder() {
        assertTrue(WindowsNativeCrashRuntime.nativeInitialize(DB, HANDLER, "1.2-\u00e9", "prod\u0000x"));
        assertEquals(startCalls("\"C:/crash/db-\\u00E9\\u6570\"", "\"C:/crash/handler.exe\"",
                "\"1.2-\\xC3\\xA9\"", "\"prod\\xC0\\x80x\""), FakeCrashSdk.calls());
        assertEquals(0, FakeCrashSdk.liveOptions());
    }

    @Test
    void nullReleaseAndEnvironmentGoOnAsEmptyTexts() {
        assertTrue(WindowsNativeCrashRuntime.nativeInitialize(DB, HANDLER, null, null));
        assertEquals(startCalls("\"C:/crash/db-\\u00E9\\u6570\"", "\"C:/crash/handler.exe\"", "\"\"", "\"\""),
                FakeCrashSdk.calls());
    }

    @Test
    void secondInitializeReturnsTrueAndCallsNothing() {
        assertTrue(WindowsNativeCrashRuntime.nativeInitialize(DB, HANDLER, "r", "e"));
        FakeCrashSdk.reset(true, 1);
        assertTrue(WindowsNativeCrashRuntime.nativeInitialize("", null, "other", "other"));
        assertEquals("", FakeCrashSdk.calls());
    }

    @ParameterizedTest(name = "db={0} handler={1}")
    @CsvSource(value = {"'',C:/h.exe", "NULL,C:/h.exe", "C:/db,''", "C:/db,NULL", "NULL,NULL"}, nullValues = "NULL")
    void emptyOrNullPathStartsNothing(String db, String handler) {
        assertFalse(WindowsNativeCrashRuntime.nativeInitialize(db, handler, "r", "e"));
        assertEquals("", FakeCrashSdk.calls());
    }

    @Test
    void missingOptionsOrRefusedStartGiveFalseAndTheNextCallTriesAgain() {
        FakeCrashSdk.reset(true, 0);
        assertFalse(WindowsNativeCrashRuntime.nativeInitialize(DB, HANDLER, "r", "e"));
        assertEquals("sentry_options_new()\n", FakeCrashSdk.calls());

        FakeCrashSdk.reset(false, -1);
        assertFalse(WindowsNativeCrashRuntime.nativeInitialize(DB, HANDLER, "r", "e"));
        assertTrue(FakeCrashSdk.calls().endsWith("sentry_init()\n"));
        assertEquals(0, FakeCrashSdk.liveOptions(), "the refused start still took over the options");

        FakeCrashSdk.reset(false, 0);
        assertTrue(WindowsNativeCrashRuntime.nativeInitialize("C:/db2", "C:/h2.exe", "r2", "e2"));
        assertEquals(startCalls("\"C:/db2\"", "\"C:/h2.exe\"", "\"r2\"", "\"e2\""), FakeCrashSdk.calls());
    }

    @Test
    void closeBeforeAnyStartOrTwiceDoesNothing() {
        WindowsNativeCrashRuntime.nativeClose();
        assertEquals("", FakeCrashSdk.calls());
        assertTrue(WindowsNativeCrashRuntime.nativeInitialize(DB, HANDLER, "r", "e"));
        FakeCrashSdk.reset(false, 0);
        WindowsNativeCrashRuntime.nativeClose();
        WindowsNativeCrashRuntime.nativeClose();
        assertEquals("sentry_close()\n", FakeCrashSdk.calls());
    }

    @Test
    void closeThenInitializeStartsAnew() {
        assertTrue(WindowsNativeCrashRuntime.nativeInitialize(DB, HANDLER, "r", "e"));
        WindowsNativeCrashRuntime.nativeClose();
        FakeCrashSdk.reset(false, 0);
        assertTrue(WindowsNativeCrashRuntime.nativeInitialize("C:/db2", "C:/h2.exe", "r2", "e2"));
        assertEquals(startCalls("\"C:/db2\"", "\"C:/h2.exe\"", "\"r2\"", "\"e2\""), FakeCrashSdk.calls());
    }
}
