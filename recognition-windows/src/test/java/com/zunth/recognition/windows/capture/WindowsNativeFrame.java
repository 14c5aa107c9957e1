package com.zunth.recognition.windows.capture;

/** Host-side frame record built by the capture natives (test fixture). */
public final class WindowsNativeFrame {
    public final int width;
    public final int height;
    public final int stride;
    public final byte[] pixels;
    public final long captureTimeMs;
    public final long systemRelativeTime;

    public WindowsNativeFrame(int width, int height, int stride, byte[] pixels, long captureTimeMs,
            long systemRelativeTime) {
        this.width = width;
        this.height = height;
        this.stride = stride;
        this.pixels = pixels;
        this.captureTimeMs = captureTimeMs;
        this.systemRelativeTime = systemRelativeTime;
    }
}
