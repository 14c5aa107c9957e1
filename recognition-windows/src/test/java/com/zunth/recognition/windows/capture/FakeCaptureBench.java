package com.zunth.recognition.windows.capture;

/** Scripts the capture bench that the linux glassgrab build runs on (test-only natives of that build). */
public final class FakeCaptureBench {
    static final int INVISIBLE = 1;
    static final int TOOL_WINDOW = 4;
    static final int MINIMISED = 8;
    static final int STAYS_MINIMISED = 16;

    private FakeCaptureBench() {}

    static native void reset();

    static native void support(int apartmentHresult, boolean supported, int supportHresult);

    static native void fail(String step, int hresult);

    static native void addWindow(long handle, String title, String processPath, int left, int top, int right,
            int bottom, int processId, int flags);

    static native boolean deliverFrame(int contentWidth, int contentHeight, int surfaceWidth, int surfaceHeight,
            int rowPitch, long systemRelativeTime);

    static native void closeItem();

    static native int restoreRequests();

    /** The bench's pixel (x, y) as 0xAARRGGBB. */
    static int pixelAt(int x, int y) {
        int a = 0x80 | (y & 0x7F);
        int r = x & 0xFF;
        int g = y & 0xFF;
        int b = (x ^ y) & 0xFF;
        return (a << 24) | (r << 16) | (g << 8) | b;
    }
}
