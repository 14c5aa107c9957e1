package com.zunth.recognition.windows.lua;

import com.zunth.recognition.testkit.NativeLibraries;

/** Host-side declaration of the Lua state natives (test fixture). */
public final class WindowsLuaJni {
    static {
        NativeLibraries.load("scriptvault");
    }

    private WindowsLuaJni() {}

    public static native long newState();

    public static native void closeState(long state);

    public static native void openLibs(long state);

    public static native void removeDangerousFunctions(long state);

    public static native void registerNativeFunctions(long state);

    public static native void setInstructionHook(long state, int count);

    public static native byte[] compileAndDump(String source);

    public static native int loadBytecode(long state, byte[] chunk);

    public static native int pcall(long state, int nargs, int nresults);

    public static native String getErrorMessage(long state);

    public static native int getTop(long state);

    public static native void setTop(long state, int index);

    public static native void pop(long state, int n);

    public static native int getType(long state, int index);

    public static native boolean isInteger(long state, int index);

    public static native boolean toBoolean(long state, int index);

    public static native long toInteger(long state, int index);

    public static native double toNumber(long state, int index);

    public static native String toStringAt(long state, int index);

    public static native void pushNil(long state);

    public static native void pushBoolean(long state, boolean value);

    public static native void pushInteger(long state, long value);

    public static native void pushNumber(long state, double value);

    public static native void pushString(long state, String value);

    public static native void newTable(long state);

    public static native void getField(long state, int index, String key);

    public static native void setField(long state, int index, String key);

    public static native void getGlobal(long state, String name);

    public static native void setGlobal(long state, String name);

    public static native int rawGetI(long state, int index, long n);

    public static native void rawSetI(long state, int index, long n);

    public static native long rawLen(long state, int index);

    public static native int next(long state, int index);
}
