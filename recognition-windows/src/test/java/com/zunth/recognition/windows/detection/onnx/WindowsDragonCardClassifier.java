package com.zunth.recognition.windows.detection.onnx;

import com.zunth.recognition.testkit.NativeLibraries;

/** Host-side declaration of the card ROI detection native (test fixture). */
public final class WindowsDragonCardClassifier {
    static {
        NativeLibraries.load("tableseer");
    }

    private WindowsDragonCardClassifier() {}

    public static native float[] detectRoiNative(int[] pixels, int width, int height, int offsetX, int offsetY);
}
