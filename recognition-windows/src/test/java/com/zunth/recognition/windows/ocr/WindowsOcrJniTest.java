package com.zunth.recognition.windows.ocr;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class WindowsOcrJniTest {
    private static final int W = 100;
    private static final int H = 10;
    private static final int STRIDE = W * 4 + 20;

    private final byte[] frame = new byte[H * STRIDE];

    @BeforeEach
    void bench() {
        WindowsOcrJni.isLanguageSupported("en-US");  // loads the library
        FakeOcrBench.reset();
        for (int i = 0; i < frame.length; i++) {
            frame[i] = (byte) (i * 13 + i / 97);
        }
    }

    @Test
    void cropIsMovedIntoTheFrameAndOnlyItReachesTheEngine() {
        byte[] before = frame.clone();
        String text = WindowsOcrJni.recognizeRgba(frame, W, H, STRIDE, -10, 2, 50, 3, "en-US");
        assertEquals(50, FakeOcrBench.lastWidth());
        byte[] expected = new byte[50 * 4 * 3];
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 50; j++) {
                int s = (2 + i) * STRIDE + j * 4;
                int d = (i * 50 + j) * 4;
                expected[d] = frame[s + 2];
                expected[d + 1] = frame[s + 1];
                expected[d + 2] = frame[s];
                expected[d + 3] = frame[s + 3];
            }
        }
        assertArrayEquals(expected, FakeOcrBench.lastBitmap());
        assertTrue(text.startsWith("50x3 "));
        assertArrayEquals(before, frame);
    }

    @Test
    void badArgumentsAndEmptyAnswersGiveNullWithoutThrowing() {
        assertNull(WindowsOcrJni.recognizeRgba(null, W, H, STRIDE, 0, 0, W, H, "en-US"));
        assertNull(WindowsOcrJni.recognizeRgba(frame, W, H, W * 4 - 1, 0, 0, W, H, "en-US"));
        assertNull(WindowsOcrJni.recognizeRgba(new byte[H * STRIDE - 1], W, H, STRIDE, 0, 0, W, H, "en-US"));
        assertNull(WindowsOcrJni.recognizeRgba(frame, W, Integer.MAX_VALUE, Integer.MAX_VALUE, 0, 0, W, H, "en-US"));
        assertNull(WindowsOcrJni.recognizeRgba(frame, W, H, STRIDE, W, 0, 10, 10, "en-US"));
        assertNull(FakeOcrBench.lastTag());
        FakeOcrBench.answer("");
        assertNull(WindowsOcrJni.recognizeRgba(frame, W, H, STRIDE, 0, 0, W, H, "en-US"));
        FakeOcrBench.answer("K\u2660 A\u2665 \uD83C\uDCA1");
        assertEquals("K\u2660 A\u2665 \uD83C\uDCA1", WindowsOcrJni.recognizeRgba(frame, W, H, STRIDE, 0, 0, W, H, "en-US"));
    }

    @Test
    void tagsReachTheEngineAndUnknownLanguagesHaveNoEngine() {
        assertTrue(WindowsOcrJni.isLanguageSupported("en-US"));
        assertFalse(WindowsOcrJni.isLanguageSupported(null));
        assertEquals("", FakeOcrBench.lastTag());
        assertNull(WindowsOcrJni.recognizeRgba(frame, W, H, STRIDE, 0, 0, W, H, "zh-Hans-\u4E2D"));
        assertEquals("zh-Hans-\u4E2D", FakeOcrBench.lastTag());
    }
}
