package com.zunth.recognition.windows.preprocess;

import static com.zunth.recognition.testkit.JniAssertions.assertThrowsExactly;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;

import com.zunth.recognition.testkit.NativeFaults;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

@Tag("failure-injection")
class ScanFailureNativeTest {
    private long handle;

    @BeforeEach
    void create() {
        handle = WindowsNativeActiveRegionSession.nativeCreate();
        UpdateCall call = ScanFrames.call(handle);
        ScanFrames.red(call, 100, 40, 140, 80);
        ScanFrames.white(call, 144, 40, 180, 80);
        assertNotNull(call.run());
    }

    @AfterEach
    void release() {
        NativeFaults.disarm();
        WindowsNativeActiveRegionSession.nativeRelease(handle);
    }

    private void failsThenWorks(String site, String message, Executable call) throws Throwable {
        NativeFaults.arm(site, 1);
        assertThrowsExactly(IllegalStateException.class, message, call);
        call.execute();  // the session is untouched and answers again
    }

    @Test
    void handColourScan() throws Throwable {
        failsThenWorks("hand.rule", "native hand color scan failed",
                () -> assertEquals(1, WindowsNativeActiveRegionSession.nativeDetectHandColorCandidates(handle, 1, 2,
                        ScanFrames.WHOLE, false, 6, 2, 4, 2, 2, 4, null, ScanFrames.RED_RULE).components.size()));
    }

    @Test
    void specialAreaScan() throws Throwable {
        failsThenWorks("special.scan", "native special area preprocess failed",
                () -> assertEquals(1, WindowsNativeActiveRegionSession.nativeDetectSpecialAreaRegions(handle, 1, 2,
                        "zone", "kind", ScanFrames.WHOLE).regions.size()));
    }

    @Test
    void whiteComponentScan() throws Throwable {
        failsThenWorks("white.scan", "native white component scan failed",
                () -> assertEquals(1, WindowsNativeActiveRegionSession.nativeDetectWhiteComponentConnections(handle,
                        1, 2, ScanFrames.WHOLE, new String[] {"all"}, ScanFrames.WHOLE).summaries.size()));
    }
}
