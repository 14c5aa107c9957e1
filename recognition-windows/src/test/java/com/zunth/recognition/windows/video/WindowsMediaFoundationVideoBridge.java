package com.zunth.recognition.windows.video;

import com.zunth.recognition.testkit.NativeLibraries;

/** Host-side declaration of the video recorder natives (test fixture). */
public final class WindowsMediaFoundationVideoBridge {
    static {
        NativeLibraries.load("reelwriter");
    }

    private WindowsMediaFoundationVideoBridge() {}

    public static native long nativeCreate(String outputPath, int width, int height, int fps, int bitrate);

    public static native void nativeWriteFrame(long handle, int[] pixels, long timestampMs, long durationMs);

    public static native void nativeFinalize(long handle);

    public static native void nativeRelease(long handle);
}
