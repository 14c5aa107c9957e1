package com.zunth.recognition.windows.capture;

import com.zunth.recognition.testkit.NativeLibraries;

/** Host-side declaration of the window capture natives (test fixture). */
public final class JniWindowsCaptureNativeBridge {
    static {
        NativeLibraries.load("glassgrab");
    }

    private JniWindowsCaptureNativeBridge() {}

    public static native boolean isSupported();

    public static native long open(String windowId);

    public static native WindowsNativeFrame nextFrameInto(long handle, long timeoutMs, byte[] reusePixels);

    public static native WindowsNativeWindowInfo[] listWindows();

    public static native void close(long handle);
}
