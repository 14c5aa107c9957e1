package com.zunth.recognition.windows.crash;

import com.zunth.recognition.testkit.NativeLibraries;

/** The recording stand-in for the crash-reporting SDK that the test build of faultrelay links. */
final class FakeCrashSdk {
    static {
        NativeLibraries.load("fakesentry");
    }

    private FakeCrashSdk() {}

    /** Forgets the calls; the next options request fails when {@code noOptions}, the start returns {@code initResult}. */
    static native void reset(boolean noOptions, int initResult);

    /** The calls since the last reset, one a line. */
    static native String calls();

    /** Options objects handed out and not taken over by the start. */
    static native int liveOptions();
}
