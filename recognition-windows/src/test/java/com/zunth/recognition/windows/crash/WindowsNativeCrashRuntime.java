package com.zunth.recognition.windows.crash;

import com.zunth.recognition.testkit.NativeLibraries;

/** Host-side declaration of the crash reporting natives (test fixture). */
public final class WindowsNativeCrashRuntime {
    static {
        NativeLibraries.load("faultrelay");
    }

    private WindowsNativeCrashRuntime() {}

    public static native boolean nativeInitialize(String databasePath, String handlerPath, String release,
            String environment);

    public static native void nativeClose();
}
