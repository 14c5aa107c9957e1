package com.zunth.recognition.windows.preprocess;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.zunth.recognition.core.preprocess.HandColorBootstrapScanResult;
import com.zunth.recognition.core.preprocess.HandColorCandidateComponent;
import com.zunth.recognition.core.preprocess.NegativeUiRingMatch;
import com.zunth.recognition.core.preprocess.NegativeUiRingScanDiagnostic;
import com.zunth.recognition.core.preprocess.PackedGeometryBox;
import com.zunth.recognition.core.preprocess.PreprocessFrame;
import com.zunth.recognition.core.preprocess.PreprocessRegion;
import com.zunth.recognition.core.preprocess.WhiteComponentConnectionFrame;
import com.zunth.recognition.core.preprocess.WhiteComponentConnectionSummary;
import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

class ScanNativeTest {
    private static final String ODD_NAME = "na\u00efve-\u7ea2-\ud83d\ude00-\u0000";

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

    private HandColorBootstrapScanResult hand(long frameRef, long timeMs, double[] box, String[] names, int[] rules) {
        return WindowsNativeActiveRegionSession.nativeDetectHandColorCandidates(handle, frameRef, timeMs, box, false, 6,
                2, 4, 2, 2, 4, names, rules);
    }

    private PreprocessFrame special(long frameRef, long timeMs, String areaKind, String regionKind, double[] box) {
        return WindowsNativeActiveRegionSession.nativeDetectSpecialAreaRegions(handle, frameRef, timeMs, areaKind,
                regionKind, box);
    }

    private WhiteComponentConnectionFrame white(long frameRef, double[] box, String[] names, double[] boxes) {
        return WindowsNativeActiveRegionSession.nativeDetectWhiteComponentConnections(handle, frameRef, 0, box, names,
                boxes);
    }

    @Test
    void drawnRingIsMatchedAndClaimsTheWhiteBlockInsideIt() {
        UpdateCall call = ScanFrames.call(handle);
        ScanFrames.ring(call, 200, 100, 40, 2);
        ScanFrames.white(call, 180, 80, 220, 120);

        PreprocessFrame unclaimed = call.run();
        assertEquals(1, unclaimed.regions.size(), "without ring rules the block is a region");

        call.ringNames = new String[] {"red"};
        call.ringRules = ScanFrames.RED_RULE;
        PreprocessFrame frame = call.run();
        assertEquals(1, frame.ringMatches.size());
        NegativeUiRingMatch m = frame.ringMatches.get(0);
        assertEquals("red", m.colorName);
        assertEquals("global-ring-1", m.matchId);
        assertEquals(32, m.ringProbeCount);
        assertEquals(32, m.halfRadiusProbeCount);
        assertTrue(m.ringHitCount >= 26, "ring hits " + m.ringHitCount);
        assertEquals(m.ringHitCount / 32.0, m.ringCoverage);
        assertEquals(m.halfRadiusWhiteCount / 32.0, m.halfRadiusWhiteFraction);
        assertTrue(m.sectorCount >= 14);
        // Centre (100, 50) and radius 20 in grid units, widened by 5 units, back in pixels.
        assertEquals(150, m.box.left, 1);
        assertEquals(50, m.box.top, 1);
        assertEquals(250, m.box.right, 1);
        assertEquals(150, m.box.bottom, 1);

        assertEquals(1, frame.ringDiagnostics.size());
        NegativeUiRingScanDiagnostic d = frame.ringDiagnostics.get(0);
        assertEquals("red", d.colorName);
        assertEquals("accepted", d.reason);
        assertEquals(20, d.radius, 0.5);
        assertTrue(frame.ringScanMs >= 0);
        assertTrue(frame.regions.isEmpty(), "the ring claims the block's track");
    }

    @Test
    void handColourScanGivesEveryField() {
        UpdateCall call = ScanFrames.call(handle);
        ScanFrames.red(call, 100, 40, 140, 80);
        ScanFrames.white(call, 144, 40, 180, 80);
        call.run();

        HandColorBootstrapScanResult r = hand(-9, 42, ScanFrames.WHOLE, new String[] {ODD_NAME}, ScanFrames.RED_RULE);
        assertEquals(400, r.frameWidth);
        assertEquals(200, r.frameHeight);
        assertEquals(-9, r.frameRef);
        assertEquals(42, r.timeMs);
        assertEquals("hand-color-42", r.id);
        assertEquals(1, r.components.size());
        HandColorCandidateComponent c = r.components.get(0);
        assertEquals(ODD_NAME, c.ruleName);
        assertEquals(new PackedGeometryBox(99, 40, 141, 81), c.box);
        assertEquals(new PackedGeometryBox(143, 40, 181, 81), c.partnerBox);
        assertEquals(new PackedGeometryBox(99, 40, 181, 81), c.unionBox);
        assertEquals(400, c.hitPoints);
        assertEquals(1, c.whiteGap);
        assertEquals(20, c.adjacency);
        assertEquals(0, c.overflowAbove);
        assertEquals(0, c.overflowBelow);
        assertTrue(c.accepted);
        assertNull(c.reason);
        assertTrue(r.metrics.elapsedMs >= 0);
        assertEquals(1, r.metrics.ruleCount);
        assertEquals(20000, r.metrics.candidateCellCount);
        assertEquals(1, r.metrics.matchedRuleCount);
        assertEquals(1, r.metrics.rawComponentCount);
        assertEquals(1, r.metrics.mergedComponentCount);

        // Without a partner: rejected with its word, an all-zero partner box, never null.
        HandColorBootstrapScanResult alone = hand(1, Long.MIN_VALUE, ScanFrames.box(0, 0, 142, 200), null,
                ScanFrames.RED_RULE);
        assertEquals("hand-color--9223372036854775808", alone.id);
        HandColorCandidateComponent a = alone.components.get(0);
        assertEquals("rule_0", a.ruleName);
        assertFalse(a.accepted);
        assertEquals("no_adjacent_white", a.reason);
        assertEquals(new PackedGeometryBox(0, 0, 0, 0), a.partnerBox);
        assertEquals(a.box, a.unionBox);

        HandColorBootstrapScanResult noBox = hand(1, 2, new double[3], null, ScanFrames.RED_RULE);
        assertTrue(noBox.components.isEmpty());
        assertEquals(1, noBox.metrics.ruleCount);
        assertEquals(0, noBox.metrics.candidateCellCount);
        assertEquals(400, noBox.frameWidth);
        assertEquals(0, hand(1, 2, ScanFrames.WHOLE, null, new int[9]).metrics.ruleCount);
    }

    @Test
    void specialAreaScanGivesRegionsOfTheArea() {
        UpdateCall call = ScanFrames.call(handle);
        ScanFrames.white(call, 144, 40, 180, 80);
        call.run();

        PreprocessFrame f = special(-7, 1234, ODD_NAME, "kind", ScanFrames.WHOLE);
        assertEquals(400, f.width);
        assertEquals(200, f.height);
        assertEquals(-7, f.frameRef);
        assertEquals(1234, f.timeMs);
        assertEquals(1, f.regions.size());
        assertEquals(1, f.regionCount);
        assertEquals(1, f.candidateCount);
        assertEquals(200, f.gridColumns);
        assertEquals(20000, f.cellCount);
        assertTrue(f.ringMatches.isEmpty());
        assertTrue(f.ringDiagnostics.isEmpty());
        assertEquals(0.0, f.ringScanMs);
        PreprocessRegion r = f.regions.get(0);
        assertEquals(ODD_NAME + "--7-0", r.id);
        assertNull(r.parentId);
        assertEquals(new PackedGeometryBox(143, 40, 181, 81), r.box);
        assertEquals(360 / 380.0, r.score, 1e-12);
        assertEquals(1, r.hits);
        assertEquals("special_area_observed", r.state);
        assertEquals(360, r.nonExcludedCells);
        assertEquals(0, r.specialCells);
        assertEquals("kind", r.kind);
        assertEquals(ODD_NAME, r.areaKind);
        assertEquals(ODD_NAME + "--7", r.idText);
        assertEquals(Long.valueOf(1234), r.number);
        assertNull(r.extraText);
        assertNull(r.extraBoxA);
        assertNull(r.extraBoxB);

        PreprocessRegion hand = special(Long.MIN_VALUE, 5, "dealer_hand", null, ScanFrames.WHOLE).regions.get(0);
        assertEquals("hand--9223372036854775808-0", hand.id);
        assertEquals("dealer_hand", hand.areaKind);
        assertEquals("", hand.kind);

        PreprocessFrame noArea = special(1, 2, null, null, null);
        assertTrue(noArea.regions.isEmpty());
        assertEquals(20000, noArea.cellCount);
        PreprocessRegion noKind = special(3, 2, null, null, ScanFrames.WHOLE).regions.get(0);
        assertEquals("-3-0", noKind.id);
        assertNull(noKind.areaKind);
    }

    @Test
    void whiteConnectionScanNamesTheReachedBoxes() {
        UpdateCall call = ScanFrames.call(handle);
        ScanFrames.white(call, 20, 20, 300, 30);  // a bar from the search box far to the right
        ScanFrames.white(call, 40, 100, 60, 120);  // an area that reaches nothing
        ScanFrames.white(call, 20, 160, 60, 180);
        call.run();

        double[] boxes = concat(ScanFrames.box(280, 0, 320, 40), ScanFrames.box(0, 150, 100, 200),
                ScanFrames.box(0, 0, 40, 40));
        WhiteComponentConnectionFrame f =
                white(-7, ScanFrames.box(0, 0, 100, 200), new String[] {"far", ODD_NAME, null}, boxes);
        assertEquals(2, f.summaries.size());
        WhiteComponentConnectionSummary s0 = f.summaries.get(0);
        assertEquals("white-component--7-0", s0.id);
        assertEquals(List.of("far", ""), s0.names);
        assertEquals("white-component--7-1", f.summaries.get(1).id);
        assertEquals(List.of(ODD_NAME), f.summaries.get(1).names);

        assertEquals("white-component--9223372036854775808-0",
                white(Long.MIN_VALUE, ScanFrames.WHOLE, new String[] {"far"}, boxes).summaries.get(0).id);
        assertTrue(white(1, null, new String[] {"far"}, boxes).summaries.isEmpty());
        assertTrue(white(1, new double[] {0, 0, 1}, new String[] {"far"}, boxes).summaries.isEmpty());
        assertTrue(white(1, ScanFrames.WHOLE, null, boxes).summaries.isEmpty());
        assertTrue(white(1, ScanFrames.WHOLE, new String[] {"far"}, null).summaries.isEmpty());
    }

    @Test
    void handleZeroGivesNullWithoutException() {
        assertNull(WindowsNativeActiveRegionSession.nativeDetectHandColorCandidates(0, 1, 2, ScanFrames.WHOLE, true, 1,
                1, 1, 1, 1, 1, new String[] {"a"}, ScanFrames.RED_RULE));
        assertNull(WindowsNativeActiveRegionSession.nativeDetectSpecialAreaRegions(0, 1, 2, "a", "b",
                ScanFrames.WHOLE));
        assertNull(WindowsNativeActiveRegionSession.nativeDetectWhiteComponentConnections(0, 1, 2, ScanFrames.WHOLE,
                new String[] {"a"}, ScanFrames.WHOLE));
    }

    @Test
    void sessionWithoutUpdateOrAfterResetAnswersEmpty() {
        for (int round = 0; round < 2; round++) {
            HandColorBootstrapScanResult h = hand(1, 2, ScanFrames.WHOLE, null, ScanFrames.RED_RULE);
            assertEquals(0, h.frameWidth);
            assertTrue(h.components.isEmpty());
            PreprocessFrame s = special(5, 6, "a", "b", ScanFrames.WHOLE);
            assertEquals(0, s.width);
            assertEquals(0, s.cellCount);
            assertEquals(0, s.gridColumns);
            assertEquals(5, s.frameRef);
            assertTrue(s.regions.isEmpty());
            assertTrue(white(1, ScanFrames.WHOLE, new String[] {"a"}, ScanFrames.WHOLE).summaries.isEmpty());
            UpdateCall call = ScanFrames.call(handle);
            ScanFrames.white(call, 0, 0, 100, 100);
            call.run();
            WindowsNativeActiveRegionSession.nativeReset(handle);
        }
    }

    @Test
    void hundredsOfRecordsKeepTheJniChecksSilent() {
        UpdateCall call = ScanFrames.call(handle);
        // Specks on every fourth cell: hundreds of white areas, and beside each a red speck.
        for (int y = 1; y < ScanFrames.HEIGHT; y += 8) {
            for (int x = 1; x < ScanFrames.WIDTH - 8; x += 16) {
                ScanFrames.white(call, x, y, x + 2, y + 2);
                ScanFrames.red(call, x + 8, y, x + 10, y + 2);
            }
        }
        call.run();
        WhiteComponentConnectionFrame w =
                white(1, ScanFrames.WHOLE, new String[] {"all", "all"}, concat(ScanFrames.WHOLE, ScanFrames.WHOLE));
        assertTrue(w.summaries.size() >= 300, "summaries " + w.summaries.size());
        assertEquals(List.of("all", "all"), w.summaries.get(w.summaries.size() - 1).names);
        HandColorBootstrapScanResult h = hand(1, 2, ScanFrames.WHOLE, null, ScanFrames.RED_RULE);
        assertTrue(h.components.size() >= 300, "components " + h.components.size());
        assertEquals("below_min_hit_points", h.components.get(0).reason);
        PreprocessFrame s = special(1, 2, "zone", "kind", ScanFrames.WHOLE);
        assertTrue(s.regions.size() >= 300, "regions " + s.regions.size());
        assertNotNull(s.regions.get(s.regions.size() - 1).number);
    }

    private static double[] concat(double[]... parts) {
        int n = 0;
        for (double[] p : parts) {
            n += p.length;
        }
        double[] out = new double[n];
        int at = 0;
        for (double[] p : parts) {
            System.arraycopy(p, 0, out, at, p.length);
            at += p.length;
        }
        return out;
    }
}
