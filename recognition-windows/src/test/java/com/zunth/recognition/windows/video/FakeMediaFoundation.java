package com.zunth.recognition.windows.video;

import com.zunth.recognition.testkit.NativeLibraries;
import java.util.Arrays;
import java.util.List;

/**
 * Controls of the recording fake sink writer and the COM / Media Foundation stand-ins that the reelwriter
 * testkit library is built with: staged failures, the lifecycle log, what the writer was handed, and a gate
 * that holds a frame write.
 */
public final class FakeMediaFoundation {
    static {
        NativeLibraries.load("reelwriter");
    }

    private FakeMediaFoundation() {}

    /** Forgets the log, the record and staged failures; opens the gate. */
    public static native void reset();

    /** The nth call (from 1, counted from now) of the named platform call returns {@code hresult}. */
    public static native void failAt(String call, int nth, int hresult);

    /** The nth call of the named platform call throws std::bad_alloc ({@code standard}) or a non-standard exception. */
    public static native void throwAt(String call, int nth, boolean standard);

    /** Time and duration (100-nanosecond units) of every sample written, one pair after another. */
    public static native long[] sampleTimes();

    /** The bytes of the last sample's buffer, or null when none was written. */
    public static native byte[] lastSampleBytes();

    /** The output path the last writer was created for. */
    public static native String recordedPath();

    /** Stand-in media types, buffers and samples still alive, once the fake has dropped its own references. */
    public static native int liveObjects();

    public static native void holdWrites(boolean hold);

    /** Waits until a frame write is held at the gate. */
    public static native boolean awaitHeldWrite(int timeoutMs);

    public static native void letGo();

    private static native String events();

    /** The lifecycle log: "CoInitializeEx", "MFStartup", "writer.create", ..., "CoUninitialize". */
    public static List<String> eventLog() {
        String joined = events();
        return joined.isEmpty() ? List.of() : Arrays.asList(joined.split(" "));
    }
}
