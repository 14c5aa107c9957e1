package com.zunth.recognition.windows.preprocess;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zunth.recognition.core.preprocess.PackedGeometryBox;
import com.zunth.recognition.core.preprocess.PreprocessFrame;
import com.zunth.recognition.core.preprocess.PreprocessRegion;
import java.util.Arrays;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * Synthetic frames through nativeUpdate. 756 × 420 pixels with 378 grid cells gives cells of exactly 2 × 2 pixels,
 * so the merge's gap limit is max(10, 8 × 2) = 16 pixels.
 */
class PreprocessPipelineNativeTest {
    private static final int WIDTH = 756;
    private static final int HEIGHT = 420;

    private long handle;
    private UpdateCall call;

    @BeforeEach
    void create() {
        handle = WindowsNativeActiveRegionSession.nativeCreate();
        call = new UpdateCall(handle, WIDTH, HEIGHT);
        call.specialEnabled = false;
        call.whiteHoldSeconds = 0;
    }

    @AfterEach
    void release() {
        WindowsNativeActiveRegionSession.nativeRelease(handle);
    }

    private void clear() {
        Arrays.fill(call.pixels, (byte) 0);
    }

    private void white(int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; y++) {
            Arrays.fill(call.pixels, (y * WIDTH + left) * 4, (y * WIDTH + right) * 4, (byte) 0xFF);
        }
    }

    private PreprocessFrame at(long timeMs) {
        call.timeMs = timeMs;
        PreprocessFrame frame = call.run();
        assertNotNull(frame);
        return frame;
    }

    @Test
    void oneBlockGivesOneCandidateAndAnExclusionBoxRemovesIt() {
        white(100, 100, 140, 140);
        PreprocessFrame frame = at(1000);
        assertEquals(1, frame.candidateCount);
        assertEquals(378, frame.gridColumns);
        assertEquals(378 * 210, frame.cellCount);
        call.exclusionBoxes = new double[] {90.0 / WIDTH, 90.0 / HEIGHT, 60.0 / WIDTH, 60.0 / HEIGHT};
        assertEquals(0, at(1100).candidateCount);
    }

    @Test
    void blocksCloserThanTheGapLimitMerge() {
        white(100, 100, 140, 140);
        white(150, 100, 190, 140);  // 10 pixels apart after the cell boxes: within 16
        assertEquals(1, at(1000).candidateCount);
        clear();
        WindowsNativeActiveRegionSession.nativeReset(handle);
        white(100, 100, 140, 140);
        white(180, 100, 220, 140);  // too far apart
        assertEquals(2, at(1000).candidateCount);
    }

    @Test
    void aBlockThatStaysIsConfirmedAndOneThatGoesLeavesOneExitProbe() {
        white(100, 100, 140, 140);
        assertTrue(at(1000).regions.isEmpty());
        assertTrue(at(1100).regions.isEmpty());
        PreprocessFrame confirmed = at(1200);
        assertEquals(1, confirmed.regionCount);
        PreprocessRegion region = confirmed.regions.get(0);
        assertEquals("region-track-1", region.id);
        assertEquals("track-1", region.parentId);
        assertEquals(new PackedGeometryBox(99, 100, 141, 141), region.box);
        assertEquals(400.0 / 420.0, region.score, 1e-12);
        assertEquals(3, region.hits);
        assertEquals("active", region.state);
        assertEquals(420, region.nonExcludedCells);
        assertEquals(0, region.specialCells);
        assertEquals("normal_active_region", region.kind);
        assertNull(region.areaKind);
        assertNull(region.idText);
        assertNull(region.number);
        assertNull(region.extraText);
        assertNull(region.extraBoxA);
        assertNull(region.extraBoxB);

        clear();
        PreprocessFrame gone = at(1300);
        assertEquals(1, gone.regions.size());
        PreprocessRegion probe = gone.regions.get(0);
        assertEquals("region-track-1", probe.id);
        assertEquals("exit_probe", probe.state);
        assertEquals(new PackedGeometryBox(99, 100, 141, 141), probe.box);
        assertEquals(0.0, probe.score);
        assertEquals(3, probe.hits);
        assertTrue(at(1400).regions.isEmpty());
        assertTrue(at(1500).regions.isEmpty());
    }

    @Test
    void aBlockThatStaysWhiteTooLongTurnsStale() {
        white(100, 100, 140, 140);
        assertEquals(1, at(1000).candidateCount);
        assertEquals(1, at(5900).candidateCount);
        assertEquals(0, at(6100).candidateCount);  // active for more than 5 s
        assertEquals(0, at(6200).candidateCount);  // and stays stale while it stays white
    }
}
