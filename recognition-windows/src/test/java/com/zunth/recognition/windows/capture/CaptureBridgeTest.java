package com.zunth.recognition.windows.capture;

import static com.zunth.recognition.testkit.JniAssertions.assertThrowsExactly;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNotSame;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class CaptureBridgeTest {
    private static final String GAME = "hwnd:4242";

    @BeforeEach
    void bench() {
        JniWindowsCaptureNativeBridge.isSupported();  // loads the library
        FakeCaptureBench.reset();
        FakeCaptureBench.addWindow(0x4242, "Card table", "C:\\Games\\client.exe", 10, 20, 74, 52, 7, 0);
    }

    @AfterEach
    void clean() {
        FakeCaptureBench.reset();
    }

    @Test
    void numbersFollowEachOtherAndAFailedOpenTakesNone() {
        long first = JniWindowsCaptureNativeBridge.open(GAME);
        FakeCaptureBench.fail("create_item", 0x80070057);
        assertThrowsExactly(IllegalStateException.class, "WINDOW_NOT_CAPTURABLE: stage=open hresult=0x80070057",
                () -> assertEquals(0L, JniWindowsCaptureNativeBridge.open(GAME)));
        FakeCaptureBench.fail("create_item", 0);
        long second = JniWindowsCaptureNativeBridge.open(GAME);
        assertTrue(first > 0);
        assertEquals(first + 1, second);

        JniWindowsCaptureNativeBridge.close(first);
        JniWindowsCaptureNativeBridge.close(first);
        JniWindowsCaptureNativeBridge.close(0);
        JniWindowsCaptureNativeBridge.close(Long.MAX_VALUE);
        assertThrowsExactly(IllegalStateException.class, "CAPTURE_START_FAILED: capture session handle is invalid",
                () -> assertNull(JniWindowsCaptureNativeBridge.nextFrameInto(first, 10, null)));
        JniWindowsCaptureNativeBridge.close(second);
    }

    @Test
    void openRefusesBadIdsAndMissingSupport() {
        assertThrowsExactly(IllegalStateException.class, "WINDOW_NOT_FOUND: invalid window id",
                () -> JniWindowsCaptureNativeBridge.open(null));
        assertThrowsExactly(IllegalStateException.class, "WINDOW_NOT_FOUND: window no longer exists",
                () -> JniWindowsCaptureNativeBridge.open("hwnd:0"));
        FakeCaptureBench.support(0, false, 0);
        assertFalse(JniWindowsCaptureNativeBridge.isSupported());
        assertThrowsExactly(IllegalStateException.class, "WGC_UNSUPPORTED: Windows Graphics Capture is unsupported",
                () -> JniWindowsCaptureNativeBridge.open(GAME));
    }

    @Test
    void aMinimisedWindowIsRestoredOrRefused() {
        FakeCaptureBench.addWindow(0x51, "minimised", "C:\\a.exe", 0, 0, 10, 10, 7, FakeCaptureBench.MINIMISED);
        FakeCaptureBench.addWindow(0x52, "stuck", "C:\\a.exe", 0, 0, 10, 10, 7,
                FakeCaptureBench.MINIMISED | FakeCaptureBench.STAYS_MINIMISED);
        JniWindowsCaptureNativeBridge.close(JniWindowsCaptureNativeBridge.open("hwnd:51"));
        assertEquals(1, FakeCaptureBench.restoreRequests());
        assertThrowsExactly(IllegalStateException.class, "WINDOW_MINIMIZED: unable to restore the capture window",
                () -> JniWindowsCaptureNativeBridge.open("hwnd:52"));
        JniWindowsCaptureNativeBridge.close(JniWindowsCaptureNativeBridge.open(GAME));
        assertEquals(2, FakeCaptureBench.restoreRequests());  // a window that is not minimised is left alone
    }

    @Test
    void frameArrivesAsPackedRgbaOfTheContentIntoAnExactlySizedReusedArray() {
        long handle = JniWindowsCaptureNativeBridge.open(GAME);
        try {
            // Pool and content 64 x 32 on a texture of 70 x 40 with a padded pitch.
            assertTrue(FakeCaptureBench.deliverFrame(64, 32, 70, 40, 70 * 4 + 16, 12345));
            byte[] wrongSize = new byte[64 * 4 * 32 + 4];
            WindowsNativeFrame frame = JniWindowsCaptureNativeBridge.nextFrameInto(handle, 1000, wrongSize);
            assertNotNull(frame);
            assertEquals(64, frame.width);
            assertEquals(32, frame.height);
            assertEquals(256, frame.stride);
            assertEquals(12345, frame.systemRelativeTime);
            assertNotSame(wrongSize, frame.pixels);
            assertArrayEquals(new byte[wrongSize.length], wrongSize);
            assertArrayEquals(expectedRgba(64, 32), frame.pixels);
            assertTrue(Math.abs(System.currentTimeMillis() - frame.captureTimeMs) < 60_000);

            byte[] reuse = new byte[64 * 4 * 32];
            FakeCaptureBench.deliverFrame(64, 32, 64, 32, 256, 2);
            WindowsNativeFrame again = JniWindowsCaptureNativeBridge.nextFrameInto(handle, 1000, reuse);
            assertSame(reuse, again.pixels);
            assertArrayEquals(expectedRgba(64, 32), reuse);
        } finally {
            JniWindowsCaptureNativeBridge.close(handle);
        }
    }

    @Test
    void timeoutClosedWindowAndFailedCloseStep() {
        long handle = JniWindowsCaptureNativeBridge.open(GAME);
        assertThrowsExactly(IllegalStateException.class,
                "FRAME_TIMEOUT: stage=frame_arrived reason=no_frame_before_timeout",
                () -> JniWindowsCaptureNativeBridge.nextFrameInto(handle, 0, null));
        FakeCaptureBench.closeItem();
        for (int i = 0; i < 2; i++) {
            assertThrowsExactly(IllegalStateException.class,
                    "WINDOW_NOT_FOUND: stage=frame_arrived hresult=0x80000013",
                    () -> JniWindowsCaptureNativeBridge.nextFrameInto(handle, 1000, null));
        }
        FakeCaptureBench.fail("capture_session_close", 0x887A0005);
        assertThrowsExactly(IllegalStateException.class,
                "CAPTURE_START_FAILED: stage=capture_session_close hresult=0x887A0005",
                () -> JniWindowsCaptureNativeBridge.close(handle));
        JniWindowsCaptureNativeBridge.close(handle);  // gone all the same
    }

    @Test
    void closeFromAnotherThreadWakesAWaitingCall() throws Exception {
        long handle = JniWindowsCaptureNativeBridge.open(GAME);
        Thread closer = new Thread(() -> {
            try {
                Thread.sleep(100);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            JniWindowsCaptureNativeBridge.close(handle);
        });
        closer.start();
        long start = System.nanoTime();
        assertThrowsExactly(IllegalStateException.class,
                "CAPTURE_START_FAILED: stage=next_frame reason=session_closed",
                () -> JniWindowsCaptureNativeBridge.nextFrameInto(handle, Long.MAX_VALUE, null));
        closer.join();
        assertTrue(System.nanoTime() - start < 10_000_000_000L);
    }

    @Test
    void windowListKeepsQualifyingWindowsWithTheirRecords() {
        FakeCaptureBench.addWindow(0x10, "hidden", "C:\\a.exe", 0, 0, 10, 10, 7, FakeCaptureBench.INVISIBLE);
        FakeCaptureBench.addWindow(0x11, "tool", "C:\\a.exe", 0, 0, 10, 10, 7, FakeCaptureBench.TOOL_WINDOW);
        FakeCaptureBench.addWindow(0x12, "host's own", "C:\\host.exe", 0, 0, 10, 10, 1, 0);
        FakeCaptureBench.addWindow(0x13, "\u3000 ", "C:\\a.exe", 0, 0, 10, 10, 7, 0);
        FakeCaptureBench.addWindow(0xABC, "\uD83C\uDCA1 Spades", "", 5, 6, 8, 10, 7, 0);

        WindowsNativeWindowInfo[] list = JniWindowsCaptureNativeBridge.listWindows();
        assertEquals(2, list.length);
        assertEquals("hwnd:4242", list[0].windowId);
        assertEquals("Card table", list[0].title);
        assertEquals("client.exe", list[0].processName);
        assertEquals(Arrays.asList(10, 20, 64, 32),
                Arrays.asList(list[0].left, list[0].top, list[0].width, list[0].height));
        assertTrue(list[0].captureSupported);
        assertEquals("hwnd:ABC", list[1].windowId);
        assertEquals("\uD83C\uDCA1 Spades", list[1].title);
        assertNull(list[1].processName);

        FakeCaptureBench.support(0, true, 0x80040154);
        assertThrowsExactly(IllegalStateException.class,
                "CAPTURE_START_FAILED: native window enumeration failed 0x80040154",
                JniWindowsCaptureNativeBridge::listWindows);
        FakeCaptureBench.reset();
        assertEquals(0, JniWindowsCaptureNativeBridge.listWindows().length);
    }

    private static byte[] expectedRgba(int width, int height) {
        byte[] out = new byte[width * 4 * height];
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int p = FakeCaptureBench.pixelAt(x, y);
                int i = (y * width + x) * 4;
                out[i] = (byte) (p >> 16);
                out[i + 1] = (byte) (p >> 8);
                out[i + 2] = (byte) p;
                out[i + 3] = (byte) (p >>> 24);
            }
        }
        return out;
    }
}
