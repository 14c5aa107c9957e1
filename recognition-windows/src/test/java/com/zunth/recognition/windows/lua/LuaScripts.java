package com.zunth.recognition.windows.lua;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.nio.charset.StandardCharsets;

/** Small helpers of the Lua suites: a script's source goes in as standard UTF-8 bytes. */
final class LuaScripts {
    static final int OK = 0;
    static final int ERRRUN = 2;
    static final int ERRSYNTAX = 3;
    static final String BUDGET = "Lua script exceeded instruction limit (possible infinite loop)";

    private LuaScripts() {}

    static byte[] utf8(String source) {
        return source.getBytes(StandardCharsets.UTF_8);
    }

    /** A state as the host prepares it for scripts: libraries, sandbox, native table. */
    static long sandboxed() {
        long state = WindowsLuaJni.newState();
        WindowsLuaJni.openLibs(state);
        WindowsLuaJni.removeDangerousFunctions(state);
        WindowsLuaJni.registerNativeFunctions(state);
        return state;
    }

    /** Loads and runs the source with one result; the status of the protected call. */
    static int run(long state, String source) {
        assertEquals(OK, WindowsLuaJni.loadBytecode(state, utf8(source)), source);
        return WindowsLuaJni.pcall(state, 0, 1);
    }

    /** Runs the source, which must succeed, and returns its one result as text (null for nil and the like). */
    static String eval(long state, String source) {
        int status = run(state, source);
        if (status != OK) {
            throw new AssertionError("status " + status + ": " + WindowsLuaJni.getErrorMessage(state));
        }
        String out = WindowsLuaJni.toStringAt(state, -1);
        WindowsLuaJni.pop(state, 1);
        return out;
    }
}
