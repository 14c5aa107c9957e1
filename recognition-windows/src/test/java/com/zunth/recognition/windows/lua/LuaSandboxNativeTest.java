package com.zunth.recognition.windows.lua;

import static com.zunth.recognition.windows.lua.LuaScripts.BUDGET;
import static com.zunth.recognition.windows.lua.LuaScripts.ERRRUN;
import static com.zunth.recognition.windows.lua.LuaScripts.OK;
import static com.zunth.recognition.windows.lua.LuaScripts.eval;
import static com.zunth.recognition.windows.lua.LuaScripts.run;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTimeoutPreemptively;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.time.Duration;
import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

class LuaSandboxNativeTest {
    private long state;

    @BeforeEach
    void open() {
        WindowsLuaNativeApi.reset();
        state = LuaScripts.sandboxed();
    }

    @AfterEach
    void close() {
        WindowsLuaJni.closeState(state);
        WindowsLuaNativeApi.reset();
    }

    @ParameterizedTest(name = "{0} is {1}")
    @CsvSource({
        "_G == _G._G, true", "string, table", "table, table", "math, table", "utf8, table",
        "require, nil", "package, nil", "io, nil", "debug, nil", "coroutine, nil",
        "load, nil", "loadfile, nil", "dofile, nil", "collectgarbage, nil",
        "print, function", "pcall, function", "error, function", "setmetatable, function", "tostring, function",
        "os, table", "os.clock, function", "native.log, function", "native.perform_ocr, function",
        "native.now_ms, function"
    })
    void scriptsSeeExactlyTheSandbox(String global, String expected) {
        String probe = global.contains("==") ? "return tostring(" + global + ")" : "return type(" + global + ")";
        assertEquals(expected, eval(state, probe));
    }

    @Test
    void osHoldsOnlyTheClockAndRemovedFunctionsCannotBeCalled() {
        assertEquals("clock", eval(state, "local names = {} for k in pairs(os) do names[#names + 1] = k end "
                + "return table.concat(names, ',')"));
        assertEquals("number", eval(state, "return type(os.clock())"));
        assertEquals(ERRRUN, run(state, "return load('return 1')"));
        assertTrue(WindowsLuaJni.getErrorMessage(state).contains("attempt to call a nil value (global 'load')"));
    }

    @Test
    void finalisersAreRefused() {
        assertEquals(ERRRUN, run(state, "setmetatable({}, {__gc = function() end})"));
        assertTrue(WindowsLuaJni.getErrorMessage(state).contains("metatable with __gc not allowed"));
        assertEquals("yes", eval(state, "local t = setmetatable({}, {__index = function() return 'yes' end}) "
                + "return t.anything"));
    }

    @Test
    void logReachesTheHostWithDefaultsAndNumbersAsText() {
        assertEquals(OK, run(state, "native.log() native.log(1, 2) native.log('warn', 'ab\\0cd') "
                + "native.log('info', 'emoji 😀 end')"));
        List<String[]> logs = WindowsLuaNativeApi.logs();
        assertEquals(4, logs.size());
        assertArrayEquals(new String[] {"debug", ""}, logs.get(0));
        assertArrayEquals(new String[] {"1", "2"}, logs.get(1));
        assertArrayEquals(new String[] {"warn", "ab"}, logs.get(2));
        assertArrayEquals(new String[] {"info", "emoji \uD83D\uDE00 end"}, logs.get(3));
    }

    @Test
    void logWithATableRaisesAnArgumentErrorAndSendsNothing() {
        assertEquals(ERRRUN, run(state, "native.log({})"));
        assertTrue(WindowsLuaJni.getErrorMessage(state).contains("bad argument #1 to 'log'"));
        assertTrue(WindowsLuaNativeApi.logs().isEmpty());
    }

    @Test
    void logCallbackExceptionReachesTheHostAndLaterCallbacksWait() {
        WindowsLuaNativeApi.failLog(new IllegalStateException("host refused"));
        assertEquals(OK, WindowsLuaJni.loadBytecode(state,
                LuaScripts.utf8("native.log('a', 'one') native.log('b', 'two') return native.perform_ocr({'k'})")));
        IllegalStateException thrown = assertThrows(IllegalStateException.class,
                () -> WindowsLuaJni.pcall(state, 0, 1));
        assertEquals("host refused", thrown.getMessage());
        assertEquals(1, WindowsLuaNativeApi.logs().size(), "no callback runs while the exception is pending");
        assertTrue(WindowsLuaNativeApi.ocrRequests().isEmpty());
    }

    @Test
    void performOcrSendsKeywordsAndRegion() {
        WindowsLuaNativeApi.answerOcr(true);
        assertEquals("true", eval(state, "return tostring(native.perform_ocr({'a', 5, true, 'b😀'}, {x = 0.25}))"));
        WindowsLuaNativeApi.answerOcr(false);
        assertEquals("false", eval(state, "return tostring(native.perform_ocr('just text'))"));
        assertEquals("false", eval(state, "local r = setmetatable({}, {__index = function(_, k) return k == 'h' "
                + "and 0.1 or nil end}) return tostring(native.perform_ocr({}, r))"));

        List<WindowsLuaNativeApi.OcrRequest> calls = WindowsLuaNativeApi.ocrRequests();
        assertEquals(3, calls.size());
        assertArrayEquals(new String[] {"a", "5", null, "b\uD83D\uDE00"}, calls.get(0).keywords());
        assertArrayEquals(new float[] {0.25f, 0f, 0f, 0f}, calls.get(0).region());
        assertArrayEquals(new String[0], calls.get(1).keywords());
        assertNull(calls.get(1).region());
        assertArrayEquals(new float[] {0f, 0f, 0f, (float) 0.1}, calls.get(2).region(), "narrowed to 32 bits");
    }

    @Test
    void performOcrCountsKeywordsUpToTheFirstNil() {
        // Keys 1, 2, 4, ... 2^30: the length operator may answer 2^30, but only two keywords are there.
        WindowsLuaJni.setInstructionHook(state, 1000);
        WindowsLuaNativeApi.answerOcr(true);
        assertTimeoutPreemptively(Duration.ofSeconds(1), () -> assertEquals("true", eval(state,
                "local t, k = {}, 1 for i = 0, 30 do t[k] = 'w' .. i k = k * 2 end "
                + "return tostring(native.perform_ocr(t))")));
        assertEquals("true", eval(state, "return tostring(native.perform_ocr({'a', nil, 'c'}))"));
        List<WindowsLuaNativeApi.OcrRequest> calls = WindowsLuaNativeApi.ocrRequests();
        assertEquals(2, calls.size());
        assertArrayEquals(new String[] {"w0", "w1"}, calls.get(0).keywords());
        assertArrayEquals(new String[] {"a"}, calls.get(1).keywords());
    }

    @Test
    void performOcrCallbackExceptionBecomesAMiss() {
        WindowsLuaNativeApi.failOcr(new IllegalStateException("ocr down"));
        assertEquals("false", eval(state, "return tostring(native.perform_ocr({'x'}, {x = 1, y = 2, w = 3, h = 4}))"));
        assertEquals(1, WindowsLuaNativeApi.ocrRequests().size());
        assertEquals("true", eval(state, "return tostring(native.perform_ocr == native.perform_ocr)"),
                "the state goes on");
    }

    @Test
    void clockReadingsAgreeAndGrow() {
        long other = LuaScripts.sandboxed();
        try {
            String pair = eval(state, "local ms = native.now_ms() local s = os.clock() local ms2 = native.now_ms() "
                    + "return string.format('%.9f %.9f %.9f', ms, s * 1000, ms2)");
            String[] v = pair.split(" ");
            double ms = Double.parseDouble(v[0]), clockMs = Double.parseDouble(v[1]), ms2 = Double.parseDouble(v[2]);
            assertTrue(ms <= clockMs + 1e-6 && clockMs <= ms2 + 1e-6, "os.clock is native.now_ms / 1000: " + pair);
            busyWait(5);
            double later = Double.parseDouble(eval(other, "return string.format('%.6f', native.now_ms())"));
            assertTrue(later >= ms2 + 4, "one zero point for every state, and time moves: " + later + " " + ms2);
        } finally {
            WindowsLuaJni.closeState(other);
        }
    }

    private static void busyWait(long millis) {
        long end = System.nanoTime() + millis * 1_000_000;
        while (System.nanoTime() < end) {
            Thread.onSpinWait();
        }
    }

    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "while true do pcall(error, 'caught') end",
        "local t = setmetatable({}, {__index = function() while true do end end}) "
                + "while true do pcall(function() return t.x end) end",
        "while true do xpcall(function() error('e') end, function() while true do end end) end",
        "pcall(setmetatable, {}, {__gc = function() while true do end end}) "
                + "local keep = {} for i = 1, 1e9 do keep[i % 64] = {i} end",
        "local s = string.rep('x', 64) while true do pcall(string.gsub, s, 'x', function() while true do end end) end",
        "return pcall(function() while true do end end)"
    })
    void budgetEndsRunawayScripts(String script) {
        WindowsLuaJni.setInstructionHook(state, 1000);
        assertTimeoutPreemptively(Duration.ofSeconds(20), () -> {
            assertEquals(ERRRUN, run(state, script));
            assertEquals(BUDGET, WindowsLuaJni.getErrorMessage(state));
            assertEquals("next call has the full count", "next call has the full count",
                    eval(state, "local x = 0 for i = 1, 300 do x = x + i end return 'next call has the full count'"));
            WindowsLuaJni.closeState(state);
            state = LuaScripts.sandboxed();
        });
    }

    @Test
    void budgetCountRunsOnAcrossProtectedCalls() {
        WindowsLuaJni.setInstructionHook(state, 1000);
        String sixHundred = "local x = 0 for i = 1, 290 do x = x + i end return x";
        assertEquals("42195", eval(state, sixHundred));
        assertEquals(ERRRUN, run(state, sixHundred));
        assertEquals(BUDGET, WindowsLuaJni.getErrorMessage(state));
        WindowsLuaJni.setInstructionHook(state, 1000);
        assertEquals("42195", eval(state, sixHundred), "setting the budget restarts the count");
    }
}
