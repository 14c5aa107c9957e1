package com.zunth.recognition.windows.preprocess;

import static com.zunth.recognition.testkit.JniAssertions.assertThrowsExactly;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;

import com.zunth.recognition.testkit.NativeFaults;
import java.util.Arrays;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

@Tag("failure-injection")
class PreprocessFailureNativeTest {
    @AfterEach
    void disarm() {
        NativeFaults.disarm();
    }

    @ParameterizedTest
    @ValueSource(strings = {"update.layout", "update.classify", "update.regions", "update.tracked"})
    void failureInsideTheUpdateBecomesIllegalState(String site) {
        long handle = WindowsNativeActiveRegionSession.nativeCreate();
        try {
            UpdateCall call = new UpdateCall(handle, 32, 16);
            Arrays.fill(call.pixels, (byte) 0x33);
            byte[] before = call.pixels.clone();
            NativeFaults.arm(site, 1);
            assertThrowsExactly(IllegalStateException.class, "native preprocess update failed", call::run);
            assertArrayEquals(before, call.pixels);
            // The session stays usable, and the pixel array was given back (else -Xcheck:jni complains).
            assertNotNull(call.run());
        } finally {
            WindowsNativeActiveRegionSession.nativeRelease(handle);
        }
    }
}
