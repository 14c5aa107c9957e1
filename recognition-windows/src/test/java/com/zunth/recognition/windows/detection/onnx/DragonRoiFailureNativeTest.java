package com.zunth.recognition.windows.detection.onnx;

import static com.zunth.recognition.testkit.JniAssertions.assertThrowsExactly;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.zunth.recognition.testkit.NativeFaults;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

@Tag("failure-injection")
class DragonRoiFailureNativeTest {
    @AfterEach
    void disarm() {
        NativeFaults.disarm();
    }

    @Test
    void failureInsideTheDetectionBecomesIllegalStateAndTheNextCallWorks() {
        int[] pixels = new int[32 * 16];
        // The first call loads the library, which also carries NativeFaults' native.
        assertEquals(8, WindowsDragonCardClassifier.detectRoiNative(pixels, 32, 16, 0, 0).length);
        NativeFaults.arm("roi.detect", 1);
        assertThrowsExactly(IllegalStateException.class, "native dragon scan failed",
                () -> WindowsDragonCardClassifier.detectRoiNative(pixels, 32, 16, 0, 0));
        assertEquals(8, WindowsDragonCardClassifier.detectRoiNative(pixels, 32, 16, 0, 0).length);
    }
}
