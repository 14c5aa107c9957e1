package com.zunth.recognition.windows.detection.onnx;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class DragonRoiNativeTest {
    @ParameterizedTest(name = "{0}")
    @CsvSource({
        "null pixels, -1, 4, 4",
        "width 0, 16, 0, 4",
        "negative height, 16, 4, -1",
        "one element short, 15, 4, 4",
    })
    void unusableArgumentsGiveAnEmptyArray(String what, int length, int width, int height) {
        int[] pixels = length < 0 ? null : new int[length];
        float[] out = WindowsDragonCardClassifier.detectRoiNative(pixels, width, height, 0, 0);
        assertNotNull(out, what);
        assertEquals(0, out.length, what);
    }

    @Test
    void regionWithoutGlyphColourGivesTheHeaderAlone() {
        int[] pixels = new int[40 * 30 + 7];  // a longer array is accepted, its tail ignored
        Arrays.fill(pixels, DragonGlyphFixture.BACKGROUND);
        Arrays.fill(pixels, 40 * 30, pixels.length, DragonGlyphFixture.GLYPH);
        float[] out = WindowsDragonCardClassifier.detectRoiNative(pixels, 40, 30, 3, 4);
        assertEquals(8, out.length);
        assertEquals(8f, out[0]);
        assertTrue(out[1] >= 0 && out[2] >= 0);
        assertEquals(1200f, out[3]);
        for (int i = 4; i < 8; i++) {
            assertEquals(0f, out[i], "counter " + i);
        }
    }

    @Test
    void renderedGlyphAtANegativeOffsetGivesOneTemplateSizedBoxThere() {
        int width = 200, height = 160, x = 60, y = 30, offsetX = -500, offsetY = -20;
        int[] pixels = DragonGlyphFixture.region(width, height, x, y);
        float[] out = WindowsDragonCardClassifier.detectRoiNative(pixels, width, height, offsetX, offsetY);
        assertEquals(8 + 5 * (int) out[7], out.length);
        assertEquals(1f, out[7]);
        assertEquals(1f, out[5]);
        float left = out[8], top = out[9], right = out[10], bottom = out[11], score = out[12];
        // A template placement, not the colour component: its size is one of the built-in template sizes.
        int h = (int) (bottom - top);
        assertTrue(Arrays.asList(24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 72, 80, 88, 96).contains(h), "height " + h);
        assertEquals(Math.round(0.8 * h), (int) (right - left));
        // Centred on the glyph, shifted by the (negative) offset.
        assertEquals(x + offsetX + DragonGlyphFixture.WIDTH / 2f, (left + right) / 2, 4f);
        assertEquals(y + offsetY + DragonGlyphFixture.HEIGHT / 2f, (top + bottom) / 2, 4f);
        assertTrue(score >= 0.7f && score <= 1f, "score " + score);
    }
}
