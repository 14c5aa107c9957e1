package com.zunth.recognition.windows.video;

import static com.zunth.recognition.testkit.JniAssertions.assertThrowsExactly;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.List;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.LongConsumer;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The four natives on the real JVM, over the testkit build's fake sink writer and stand-ins. */
class VideoBridgeNativeTest {
    private static final String INVALID_HANDLE = "MF_VIDEO_ERROR stage=session_lookup reason=invalid_handle";
    private static final int WIDTH = 4;
    private static final int HEIGHT = 2;
    private static final List<String> ENDING = List.of("writer.release", "MFShutdown", "CoUninitialize");

    @BeforeEach
    @AfterEach
    void resetFakes() {
        FakeMediaFoundation.reset();
    }

    private static long create() {
        long handle = WindowsMediaFoundationVideoBridge.nativeCreate("clip.mp4", WIDTH, HEIGHT, 30, 4000000);
        assertNotEquals(0L, handle);
        return handle;
    }

    private static int[] frame() {
        int[] pixels = new int[WIDTH * HEIGHT];
        for (int i = 0; i < pixels.length; i++) {
            pixels[i] = 0x80FF0000 | (i * 0x010203);
        }
        return pixels;
    }

    private static List<String> lastEvents(int n) {
        List<String> log = FakeMediaFoundation.eventLog();
        return log.subList(Math.max(0, log.size() - n), log.size());
    }

    @Test
    void aNullPathIsRefused() {
        assertThrowsExactly(IllegalStateException.class, "MF_VIDEO_ERROR stage=create reason=null_output_path",
                () -> WindowsMediaFoundationVideoBridge.nativeCreate(null, WIDTH, HEIGHT, 30, 4000000));
        assertEquals(List.of(), FakeMediaFoundation.eventLog());
    }

    @Test
    void framesReachTheWriterAsTheHostGaveThem() {
        String path = "C:\\clips\\r\u00e9el \u6f14\u793a \uD83C\uDFAC.mp4";
        long handle = WindowsMediaFoundationVideoBridge.nativeCreate(path, WIDTH, HEIGHT, 30, 4000000);
        try {
            assertEquals(path, FakeMediaFoundation.recordedPath());
            int[] pixels = frame();
            WindowsMediaFoundationVideoBridge.nativeWriteFrame(handle, pixels, 40, 33);
            ByteBuffer expected = ByteBuffer.allocate(pixels.length * 4).order(ByteOrder.LITTLE_ENDIAN);
            expected.asIntBuffer().put(pixels);
            assertArrayEquals(expected.array(), FakeMediaFoundation.lastSampleBytes());
            assertArrayEquals(new long[] {400000, 330000}, FakeMediaFoundation.sampleTimes());
        } finally {
            WindowsMediaFoundationVideoBridge.nativeRelease(handle);
        }
    }

    @Test
    void pixelArraysOfTheWrongLengthAreRefused() {
        long handle = create();
        try {
            for (int[] pixels : new int[][] {null, new int[WIDTH * HEIGHT - 1]}) {
                assertThrowsExactly(IllegalStateException.class,
                        "MF_VIDEO_ERROR stage=write_sample reason=invalid_pixel_count",
                        () -> WindowsMediaFoundationVideoBridge.nativeWriteFrame(handle, pixels, 40, 33));
            }
            assertArrayEquals(new long[0], FakeMediaFoundation.sampleTimes());
        } finally {
            WindowsMediaFoundationVideoBridge.nativeRelease(handle);
        }
    }

    static Stream<Arguments> callsOnMissingHandles() {
        LongConsumer write = h -> WindowsMediaFoundationVideoBridge.nativeWriteFrame(h, frame(), 40, 33);
        LongConsumer finalize = WindowsMediaFoundationVideoBridge::nativeFinalize;
        return Stream.of(
                Arguments.of("write on 0", false, write),
                Arguments.of("write on a released handle", true, write),
                Arguments.of("finalize on 0", false, finalize),
                Arguments.of("finalize on a released handle", true, finalize));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("callsOnMissingHandles")
    void callsOnHandlesNotRegisteredThrowInvalidHandle(String what, boolean released, LongConsumer call) {
        long handle = 0;
        if (released) {
            handle = create();
            WindowsMediaFoundationVideoBridge.nativeRelease(handle);
        }
        long h = handle;
        assertThrowsExactly(IllegalStateException.class, INVALID_HANDLE, () -> call.accept(h));
    }

    @Test
    void releaseIsQuietForZeroUnknownNumbersAndTwiceAndNeverFinalizes() {
        long handle = create();
        WindowsMediaFoundationVideoBridge.nativeWriteFrame(handle, frame(), 0, 33);
        assertDoesNotThrow(() -> {
            WindowsMediaFoundationVideoBridge.nativeRelease(0);
            WindowsMediaFoundationVideoBridge.nativeRelease(Long.MAX_VALUE);
            WindowsMediaFoundationVideoBridge.nativeRelease(handle);
            WindowsMediaFoundationVideoBridge.nativeRelease(handle);
        });
        assertFalse(FakeMediaFoundation.eventLog().contains("writer.Finalize"));
        assertEquals(ENDING, lastEvents(3));
        assertEquals(0, FakeMediaFoundation.liveObjects());
    }

    static Stream<Arguments> exceptionsOfEveryKind() {
        Stream.Builder<Arguments> cases = Stream.builder();
        for (boolean standard : new boolean[] {true, false}) {
            String message = standard ? "std::bad_alloc" : "MF_VIDEO_ERROR stage=unknown reason=native_exception";
            cases.add(Arguments.of("AddStream", standard, message));
            cases.add(Arguments.of("WriteSample", standard, message));
            cases.add(Arguments.of("Finalize", standard, message));
        }
        return cases.build();
    }

    @ParameterizedTest(name = "{0}, standard {1}")
    @MethodSource("exceptionsOfEveryKind")
    void everyExceptionBecomesIllegalState(String call, boolean standard, String message) {
        FakeMediaFoundation.throwAt(call, 1, standard);
        if (call.equals("AddStream")) {
            assertThrowsExactly(IllegalStateException.class, message,
                    () -> WindowsMediaFoundationVideoBridge.nativeCreate("clip.mp4", WIDTH, HEIGHT, 30, 4000000));
            assertEquals(ENDING, lastEvents(3));  // the half-built session was undone
            assertEquals(0, FakeMediaFoundation.liveObjects());
            return;
        }
        long handle = create();
        try {
            assertThrowsExactly(IllegalStateException.class, message, () -> {
                if (call.equals("WriteSample")) {
                    WindowsMediaFoundationVideoBridge.nativeWriteFrame(handle, frame(), 40, 33);
                } else {
                    WindowsMediaFoundationVideoBridge.nativeFinalize(handle);
                }
            });
            // The session stays registered and usable.
            WindowsMediaFoundationVideoBridge.nativeWriteFrame(handle, frame(), 80, 33);
            WindowsMediaFoundationVideoBridge.nativeFinalize(handle);
        } finally {
            WindowsMediaFoundationVideoBridge.nativeRelease(handle);
        }
    }

    @Test
    void aReleaseDuringAWriteOnAnotherThreadEndsTheSessionAsTheWriteReturns() throws InterruptedException {
        long handle = create();
        FakeMediaFoundation.holdWrites(true);
        AtomicReference<Throwable> failure = new AtomicReference<>();
        Thread writer = new Thread(() -> {
            try {
                WindowsMediaFoundationVideoBridge.nativeWriteFrame(handle, frame(), 40, 33);
            } catch (Throwable t) {
                failure.set(t);
            }
        });
        writer.start();
        try {
            assertTrue(FakeMediaFoundation.awaitHeldWrite(10000), "the write never reached the writer");
            WindowsMediaFoundationVideoBridge.nativeRelease(handle);
            assertFalse(FakeMediaFoundation.eventLog().contains("writer.release"), "ended under a running write");
            assertThrowsExactly(IllegalStateException.class, INVALID_HANDLE,
                    () -> WindowsMediaFoundationVideoBridge.nativeFinalize(handle));
        } finally {
            FakeMediaFoundation.letGo();
            writer.join(10000);
        }
        assertNull(failure.get());
        assertArrayEquals(new long[] {400000, 330000}, FakeMediaFoundation.sampleTimes());
        assertEquals(List.of("writer.WriteSample", "writer.release", "MFShutdown", "CoUninitialize"), lastEvents(4));
    }
}
