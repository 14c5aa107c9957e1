package com.zunth.recognition.windows.preprocess;

import static com.zunth.recognition.testkit.JniAssertions.assertThrowsExactly;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zunth.recognition.core.preprocess.PreprocessFrame;
import java.util.Arrays;
import java.util.function.Consumer;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class PreprocessSessionNativeTest {
    private long handle;

    @BeforeEach
    void create() {
        handle = WindowsNativeActiveRegionSession.nativeCreate();
        assertNotEquals(0L, handle);
    }

    @AfterEach
    void release() {
        WindowsNativeActiveRegionSession.nativeRelease(handle);
    }

    static Stream<Arguments> badFrames() {
        return Stream.of(
                Arguments.of("handle 0", (Consumer<UpdateCall>) c -> c.handle = 0),
                Arguments.of("null pixels", (Consumer<UpdateCall>) c -> c.pixels = null),
                Arguments.of("width 0", (Consumer<UpdateCall>) c -> c.width = 0),
                Arguments.of("negative width", (Consumer<UpdateCall>) c -> c.width = -4),
                Arguments.of("height 0", (Consumer<UpdateCall>) c -> c.height = 0),
                Arguments.of("stride below width x 4", (Consumer<UpdateCall>) c -> c.stride = c.width * 4 - 1),
                Arguments.of("array one byte short", (Consumer<UpdateCall>) c -> c.pixels = new byte[c.pixels.length - 1]),
                Arguments.of("width x 4 overflows", (Consumer<UpdateCall>) c -> {
                    c.width = Integer.MAX_VALUE / 2;
                    c.stride = Integer.MAX_VALUE;
                }),
                Arguments.of("height x stride overflows", (Consumer<UpdateCall>) c -> {
                    c.height = Integer.MAX_VALUE;
                    c.stride = Integer.MAX_VALUE;
                }));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("badFrames")
    void badFrameIsRefusedAndThePixelsStayUntouched(String what, Consumer<UpdateCall> spoil) {
        UpdateCall call = new UpdateCall(handle, 16, 8);
        Arrays.fill(call.pixels, (byte) 0x5A);
        spoil.accept(call);
        byte[] before = call.pixels == null ? null : call.pixels.clone();
        assertThrowsExactly(IllegalArgumentException.class, "invalid native preprocess frame", call::run);
        if (before != null) {
            assertArrayEquals(before, call.pixels);
        }
    }

    @Test
    void goodFrameEchoesTheCallWithEmptyLists() {
        UpdateCall call = new UpdateCall(handle, 64, 32);
        call.stride = 64 * 4 + 12;
        call.pixels = new byte[32 * call.stride];
        Arrays.fill(call.pixels, (byte) 0xFF);
        call.frameRef = -42;
        call.timeMs = 9_876_543_210L;
        byte[] before = call.pixels.clone();

        PreprocessFrame frame = call.run();

        assertNotNull(frame);
        assertEquals(64, frame.width);
        assertEquals(32, frame.height);
        assertEquals(-42, frame.frameRef);
        assertEquals(9_876_543_210L, frame.timeMs);
        assertNotNull(frame.regions);
        assertTrue(frame.regions.isEmpty());
        assertNotNull(frame.ringMatches);
        assertTrue(frame.ringMatches.isEmpty());
        assertNotNull(frame.ringDiagnostics);
        assertTrue(frame.ringDiagnostics.isEmpty());
        assertEquals(0, frame.regionCount);
        assertEquals(0, frame.specialCellSum);
        assertEquals(0, frame.specialCellMax);
        assertTrue(frame.ringScanMs >= 0);
        assertArrayEquals(before, call.pixels);
    }

    @Test
    void exactStrideAndLengthPass() {
        UpdateCall call = new UpdateCall(handle, 7, 3);
        assertEquals(7 * 3 * 4, call.pixels.length);
        assertNotNull(call.run());
    }

    @Test
    void decodableArgumentsOfEveryShapeAreAccepted() {
        UpdateCall call = new UpdateCall(handle, 32, 16);
        call.specialRules = new int[80];
        call.whiteRules = new int[26];
        call.ringNames = new String[] {"red", null, "blue"};
        call.ringRules = new int[32];
        call.exclusionBoxes = new double[] {0.1, 0.1, 0.5, 0.5, 0.9, Double.NaN, -1};
        call.staleAfterSeconds = Double.NaN;
        call.denseScore = Double.NaN;
        assertNotNull(call.run());
        call.whiteRules = new int[9];
        call.ringNames = new String[0];
        call.exclusionBoxes = new double[3];
        assertNotNull(call.run());
    }

    @Test
    void handleZeroIsIgnoredByResetAndRelease() {
        WindowsNativeActiveRegionSession.nativeReset(0);
        WindowsNativeActiveRegionSession.nativeRelease(0);
    }

    @Test
    void resetSessionKeepsWorking() {
        UpdateCall call = new UpdateCall(handle, 32, 16);
        assertNotNull(call.run());
        WindowsNativeActiveRegionSession.nativeReset(handle);
        WindowsNativeActiveRegionSession.nativeReset(handle);
        assertNotNull(call.run());
    }

    @Test
    void sessionsAreIndependent() {
        long other = WindowsNativeActiveRegionSession.nativeCreate();
        try {
            assertNotEquals(handle, other);
            assertNotNull(new UpdateCall(other, 8, 8).run());
            assertNotNull(new UpdateCall(handle, 16, 4).run());
        } finally {
            WindowsNativeActiveRegionSession.nativeRelease(other);
        }
    }
}
