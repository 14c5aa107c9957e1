package com.zunth.recognition.windows.video;

import static com.zunth.recognition.testkit.JniAssertions.assertThrowsExactly;
import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/** Runs in a JVM of its own: handle numbers count from the process's first recording. */
@Tag("fresh-process")
class VideoHandleNumberingTest {
    @Test
    void numbersStartAtOneAndFailedCreatesTakeNone() {
        FakeMediaFoundation.reset();
        long first = WindowsMediaFoundationVideoBridge.nativeCreate("a.mp4", 640, 480, 30, 4000000);
        assertThrowsExactly(IllegalStateException.class, "MF_VIDEO_ERROR stage=create reason=invalid_video_format",
                () -> WindowsMediaFoundationVideoBridge.nativeCreate("b.mp4", 641, 480, 30, 4000000));
        FakeMediaFoundation.failAt("BeginWriting", 1, 0x80004005);
        assertThrowsExactly(IllegalStateException.class, "MF_VIDEO_ERROR stage=begin_writing hresult=0x80004005",
                () -> WindowsMediaFoundationVideoBridge.nativeCreate("c.mp4", 640, 480, 30, 4000000));
        long second = WindowsMediaFoundationVideoBridge.nativeCreate("d.mp4", 640, 480, 30, 4000000);
        assertEquals(1L, first);
        assertEquals(2L, second);
        WindowsMediaFoundationVideoBridge.nativeRelease(first);
        WindowsMediaFoundationVideoBridge.nativeRelease(second);
    }
}
