package com.zunth.recognition.windows.lua;

import static com.zunth.recognition.windows.lua.LuaScripts.ERRRUN;
import static com.zunth.recognition.windows.lua.LuaScripts.ERRSYNTAX;
import static com.zunth.recognition.windows.lua.LuaScripts.OK;
import static com.zunth.recognition.windows.lua.LuaScripts.eval;
import static com.zunth.recognition.windows.lua.LuaScripts.run;
import static com.zunth.recognition.windows.lua.LuaScripts.utf8;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.HashMap;
import java.util.Map;
import java.util.function.LongConsumer;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class LuaStateNativeTest {
    private static final int TNIL = 0, TBOOLEAN = 1, TNUMBER = 3, TSTRING = 4, TTABLE = 5, TFUNCTION = 6;

    private long state;

    @BeforeEach
    void open() {
        state = WindowsLuaJni.newState();
        assertNotEquals(0L, state);
    }

    @AfterEach
    void close() {
        WindowsLuaJni.closeState(state);
    }

    static Stream<Arguments> pushedValues() {
        return Stream.of(
                Arguments.of("nil", (LongConsumer) WindowsLuaJni::pushNil, TNIL, false, null, 0L, 0.0, false),
                Arguments.of("true", (LongConsumer) s -> WindowsLuaJni.pushBoolean(s, true), TBOOLEAN, false, null,
                        0L, 0.0, true),
                Arguments.of("false", (LongConsumer) s -> WindowsLuaJni.pushBoolean(s, false), TBOOLEAN, false, null,
                        0L, 0.0, false),
                Arguments.of("64-bit integer", (LongConsumer) s -> WindowsLuaJni.pushInteger(s, Long.MIN_VALUE + 1),
                        TNUMBER, true, "-9223372036854775807", Long.MIN_VALUE + 1, (double) (Long.MIN_VALUE + 1), true),
                Arguments.of("number", (LongConsumer) s -> WindowsLuaJni.pushNumber(s, 2.5), TNUMBER, false, "2.5", 0L,
                        2.5, true),
                Arguments.of("integral number", (LongConsumer) s -> WindowsLuaJni.pushNumber(s, 3.0), TNUMBER, false,
                        "3.0", 3L, 3.0, true),
                Arguments.of("numeric string", (LongConsumer) s -> WindowsLuaJni.pushString(s, "42"), TSTRING, false,
                        "42", 42L, 42.0, true),
                Arguments.of("text", (LongConsumer) s -> WindowsLuaJni.pushString(s, "héllo"), TSTRING, false, "héllo",
                        0L, 0.0, true),
                Arguments.of("table", (LongConsumer) WindowsLuaJni::newTable, TTABLE, false, null, 0L, 0.0, true));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("pushedValues")
    void pushedValueReadsBack(String what, LongConsumer push, int type, boolean integer, String text, long asInteger,
            double asNumber, boolean truthy) {
        push.accept(state);
        assertEquals(1, WindowsLuaJni.getTop(state));
        assertEquals(type, WindowsLuaJni.getType(state, -1));
        assertEquals(integer, WindowsLuaJni.isInteger(state, 1));
        assertEquals(truthy, WindowsLuaJni.toBoolean(state, -1));
        assertEquals(asInteger, WindowsLuaJni.toInteger(state, -1));
        assertEquals(asNumber, WindowsLuaJni.toNumber(state, -1));
        assertEquals(text, WindowsLuaJni.toStringAt(state, -1));
        assertEquals(-1, WindowsLuaJni.getType(state, 2), "an index above the top is none");
    }

    @Test
    void toStringAtConvertsANumberInItsSlot() {
        WindowsLuaJni.pushInteger(state, 7);
        assertEquals("7", WindowsLuaJni.toStringAt(state, 1));
        assertEquals(TSTRING, WindowsLuaJni.getType(state, 1));
    }

    @Test
    void stackNativesMoveTheTop() {
        for (int i = 0; i < 4; i++) {
            WindowsLuaJni.pushInteger(state, i);
        }
        WindowsLuaJni.pop(state, 0);
        assertEquals(4, WindowsLuaJni.getTop(state));
        WindowsLuaJni.pop(state, 2);
        assertEquals(2, WindowsLuaJni.getTop(state));
        assertEquals(1L, WindowsLuaJni.toInteger(state, -1));
        WindowsLuaJni.setTop(state, 5);
        assertEquals(TNIL, WindowsLuaJni.getType(state, 5));
        WindowsLuaJni.setTop(state, 0);
        assertEquals(0, WindowsLuaJni.getTop(state));
    }

    @Test
    void pushesBeyondTheGuaranteedSlotsGrowTheStack() {
        int n = 5000;
        for (int i = 0; i < n; i++) {
            WindowsLuaJni.pushInteger(state, i);
        }
        WindowsLuaJni.pushString(state, "top");
        WindowsLuaJni.newTable(state);
        assertEquals(n + 2, WindowsLuaJni.getTop(state));
        for (int i = 0; i < n; i += 499) {
            assertEquals(i, WindowsLuaJni.toInteger(state, i + 1));
        }
        assertEquals("top", WindowsLuaJni.toStringAt(state, n + 1));
    }

    @Test
    void tableFieldsIntegerKeysAndTraversal() {
        WindowsLuaJni.newTable(state);
        WindowsLuaJni.pushString(state, "v");
        WindowsLuaJni.setField(state, 1, "name");
        WindowsLuaJni.pushInteger(state, 11);
        WindowsLuaJni.rawSetI(state, 1, 1);
        WindowsLuaJni.pushInteger(state, 22);
        WindowsLuaJni.rawSetI(state, -2, 2);
        assertEquals(1, WindowsLuaJni.getTop(state));
        assertEquals(2L, WindowsLuaJni.rawLen(state, 1));

        WindowsLuaJni.getField(state, 1, "name");
        assertEquals("v", WindowsLuaJni.toStringAt(state, -1));
        WindowsLuaJni.pop(state, 1);
        assertEquals(TNUMBER, WindowsLuaJni.rawGetI(state, 1, 2));
        assertEquals(22L, WindowsLuaJni.toInteger(state, -1));
        WindowsLuaJni.pop(state, 1);
        assertEquals(TNIL, WindowsLuaJni.rawGetI(state, 1, 3));
        WindowsLuaJni.pop(state, 1);

        Map<String, String> seen = new HashMap<>();
        WindowsLuaJni.pushNil(state);
        while (WindowsLuaJni.next(state, 1) != 0) {
            String value = WindowsLuaJni.toStringAt(state, -1);
            WindowsLuaJni.pop(state, 1);
            seen.put(keyText(), value);
        }
        assertEquals(Map.of("name", "v", "1", "11", "2", "22"), seen);
        assertEquals(1, WindowsLuaJni.getTop(state));

        WindowsLuaJni.setGlobal(state, "t");
        assertEquals(0, WindowsLuaJni.getTop(state));
        WindowsLuaJni.getGlobal(state, "t");
        assertEquals(TTABLE, WindowsLuaJni.getType(state, -1));
        WindowsLuaJni.getGlobal(state, "missing");
        assertEquals(TNIL, WindowsLuaJni.getType(state, -1));
    }

    // Integer keys are read with toInteger: converting a key in place would break the traversal.
    private String keyText() {
        int top = WindowsLuaJni.getTop(state);
        if (WindowsLuaJni.getType(state, top) == TSTRING) {
            return WindowsLuaJni.toStringAt(state, top);
        }
        return Long.toString(WindowsLuaJni.toInteger(state, top));
    }

    @Test
    void compiledChunkLoadsAndRunsWithArguments() {
        byte[] chunk = WindowsLuaJni.compileAndDump("local a, b = ... return a * b, 'done'");
        assertNotNull(chunk);
        assertEquals(0x1B, chunk[0]);
        assertEquals('L', chunk[1]);
        assertEquals(OK, WindowsLuaJni.loadBytecode(state, chunk));
        assertEquals(TFUNCTION, WindowsLuaJni.getType(state, -1));
        WindowsLuaJni.pushInteger(state, 6);
        WindowsLuaJni.pushInteger(state, 7);
        assertEquals(OK, WindowsLuaJni.pcall(state, 2, 2));
        assertEquals(42L, WindowsLuaJni.toInteger(state, 1));
        assertEquals("done", WindowsLuaJni.toStringAt(state, 2));
    }

    @Test
    void compileAndDumpEdges() {
        byte[] empty = WindowsLuaJni.compileAndDump("");
        assertNotNull(empty);
        assertEquals(OK, WindowsLuaJni.loadBytecode(state, empty));
        assertEquals(OK, WindowsLuaJni.pcall(state, 0, 0));

        StringBuilder big = new StringBuilder("local t = {}\n");
        for (int i = 0; i < 600; i++) {
            big.append("t[").append(i).append("] = function() return 'value number ").append(i).append("' end\n");
        }
        big.append("return t[599]()");
        byte[] chunk = WindowsLuaJni.compileAndDump(big.toString());
        assertNotNull(chunk);
        assertTrue(chunk.length > 16384, "several growths of the dump buffer");
        assertEquals(OK, WindowsLuaJni.loadBytecode(state, chunk));
        assertEquals(OK, WindowsLuaJni.pcall(state, 0, 1));
        assertEquals("value number 599", WindowsLuaJni.toStringAt(state, -1));

        assertNull(WindowsLuaJni.compileAndDump("x = = 1"));
    }

    @Test
    void loadFailuresAndRunErrorsReachTheHost() {
        assertEquals(ERRSYNTAX, WindowsLuaJni.loadBytecode(state, utf8("return +")));
        assertTrue(WindowsLuaJni.getErrorMessage(state).startsWith("[string \"main\"]:1:"));
        assertEquals(0, WindowsLuaJni.getTop(state));

        byte[] chunk = WindowsLuaJni.compileAndDump("return 1");
        byte[] broken = java.util.Arrays.copyOf(chunk, chunk.length / 2);
        assertEquals(ERRSYNTAX, WindowsLuaJni.loadBytecode(state, broken));
        assertNotNull(WindowsLuaJni.getErrorMessage(state));

        WindowsLuaJni.openLibs(state);
        assertEquals(ERRRUN, run(state, "error('plain', 0)"));
        assertEquals("plain", WindowsLuaJni.getErrorMessage(state));
        assertEquals(ERRRUN, run(state, "error(12)"));
        assertEquals("12", WindowsLuaJni.getErrorMessage(state));
        assertEquals(ERRRUN, run(state, "error({})"));
        assertEquals("unknown error", WindowsLuaJni.getErrorMessage(state));
        assertEquals(0, WindowsLuaJni.getTop(state), "the error value is removed");
        assertEquals(ERRRUN, run(state, "local x = nil; return x.y"));
        assertTrue(WindowsLuaJni.getErrorMessage(state).contains("attempt to index a nil value"));
    }

    @Test
    void sourceTextLoadsDirectly() {
        assertEquals("3", eval(state, "return 1 + 2"));
    }

    @Test
    void textReachesJavaCutAtZeroAndWithCharactersBeyondTheBasicPlane() {
        WindowsLuaJni.openLibs(state);
        assertEquals("ab", eval(state, "return 'ab\\0cd'"));
        assertEquals("a\uD83D\uDE00b\u00E9\u20AC", eval(state, "return 'a😀b\u00E9\u20AC'"));
        assertEquals("\uDBFF\uDFFF", eval(state, "return '\\u{10FFFF}'"));
        assertEquals(ERRRUN, run(state, "error('x😀y', 0)"));
        assertEquals("x\uD83D\uDE00y", WindowsLuaJni.getErrorMessage(state));
    }

    @Test
    void handleZeroIsToleratedWhereTheHostMayPassIt() {
        WindowsLuaJni.closeState(0);
        WindowsLuaJni.openLibs(0);
        assertEquals(-1, WindowsLuaJni.loadBytecode(0, utf8("return 1")));
        assertEquals(-1, WindowsLuaJni.pcall(0, 0, 0));
        assertEquals("null state", WindowsLuaJni.getErrorMessage(0));
    }

    @Test
    void freshStateHasAnEmptyGlobalTable() {
        assertEquals(ERRRUN, run(state, "return type(print)"));
        assertTrue(WindowsLuaJni.getErrorMessage(state).contains("attempt to call a nil value (global 'type')"));
        WindowsLuaJni.getGlobal(state, "string");
        assertEquals(TNIL, WindowsLuaJni.getType(state, -1));
    }
}
