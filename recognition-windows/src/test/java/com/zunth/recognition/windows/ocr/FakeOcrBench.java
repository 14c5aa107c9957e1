package com.zunth.recognition.windows.ocr;

/** Scripts the stand-in recogniser of the linux glyphreader build (test-only natives of that build). */
final class FakeOcrBench {
    private FakeOcrBench() {}

    static native void reset();

    static native void answer(String text);

    static native String lastTag();

    static native byte[] lastBitmap();

    static native int lastWidth();
}
