package com.zunth.recognition.windows.preprocess;

import static com.zunth.recognition.testkit.JniAssertions.assertThrowsExactly;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.zunth.recognition.testkit.NativeFaults;
import java.util.Arrays;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

@Tag("failure-injection")
class PreprocessLayoutFailureNativeTest {
    @AfterEach
    void disarm() {
        NativeFaults.disarm();
    }

    private static UpdateCall whiteFrame(long handle, int width, int height) {
        UpdateCall call = new UpdateCall(handle, width, height);
        call.specialEnabled = false;
        Arrays.fill(call.pixels, (byte) 0xFF);
        return call;
    }

    @Test
    void aLayoutThatRunsOutOfMemoryLeavesTheSessionUsableAtBothSizes() {
        long handle = WindowsNativeActiveRegionSession.nativeCreate();
        try {
            UpdateCall small = whiteFrame(handle, 64, 32);
            UpdateCall large = whiteFrame(handle, 160, 120);
            assertEquals(64 * 32, small.run().cellCount);
            NativeFaults.arm("layout.cells", 1);
            assertThrowsExactly(IllegalStateException.class, "native preprocess update failed", large::run);
            NativeFaults.disarm();
            small.timeMs = 1100;
            assertEquals(1, small.run().candidateCount);
            large.timeMs = 1200;
            assertEquals(160 * 120, large.run().cellCount);
            large.timeMs = 1300;
            assertEquals(1, large.run().candidateCount);
        } finally {
            WindowsNativeActiveRegionSession.nativeRelease(handle);
        }
    }
}
