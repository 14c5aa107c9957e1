package com.zunth.recognition.windows.capture;

/** Host-side record of one capturable window (test fixture). */
public final class WindowsNativeWindowInfo {
    public final String windowId;
    public final String title;
    public final String processName;
    public final int left;
    public final int top;
    public final int width;
    public final int height;
    public final boolean captureSupported;

    public WindowsNativeWindowInfo(String windowId, String title, String processName, int left, int top, int width,
            int height, boolean captureSupported) {
        this.windowId = windowId;
        this.title = title;
        this.processName = processName;
        this.left = left;
        this.top = top;
        this.width = width;
        this.height = height;
        this.captureSupported = captureSupported;
    }
}
