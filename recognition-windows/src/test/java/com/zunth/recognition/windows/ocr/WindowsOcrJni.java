package com.zunth.recognition.windows.ocr;

import com.zunth.recognition.testkit.NativeLibraries;

/** Host-side declaration of the text recognition natives (test fixture). */
public final class WindowsOcrJni {
    static {
        NativeLibraries.load("glyphreader");
    }

    private WindowsOcrJni() {}

    public static native boolean isLanguageSupported(String languageTag);

    public static native String recognizeRgba(byte[] rgba, int width, int height, int stride, int x, int y, int w,
            int h, String languageTag);
}
