package com.zunth.recognition.testkit;

/** Failure injection of the testkit library builds: the nth pass through the named point throws. */
public final class NativeFaults {
    private NativeFaults() {}

    public static native void arm(String site, int nth);

    public static void disarm() {
        arm("", 0);
    }
}
