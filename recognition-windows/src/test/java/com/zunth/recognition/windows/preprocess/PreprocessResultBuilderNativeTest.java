package com.zunth.recognition.windows.preprocess;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import com.zunth.recognition.core.preprocess.NegativeUiRingMatch;
import com.zunth.recognition.core.preprocess.PackedGeometryBox;
import com.zunth.recognition.core.preprocess.PreprocessFrame;
import com.zunth.recognition.core.preprocess.PreprocessRegion;
import com.zunth.recognition.testkit.PreprocessResultProbe;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/** The result builder on large results; -Xcheck:jni fails the run if local references pile up. */
@Tag("failure-injection")
class PreprocessResultBuilderNativeTest {
    @BeforeAll
    static void load() {
        WindowsNativeActiveRegionSession.nativeCreate(); // loads the library
    }

    @Test
    void manyRecordsKeepOrderAndFields() {
        PreprocessFrame frame = PreprocessResultProbe.build(500, 300, 300, false);
        assertEquals(500, frame.regions.size());
        assertEquals(300, frame.ringMatches.size());
        assertEquals(300, frame.ringDiagnostics.size());
        for (int i = 0; i < 500; i++) {
            PreprocessRegion r = frame.regions.get(i);
            assertEquals("region-track-" + (i + 1), r.id);
            assertEquals(i % 2 == 0 ? "track-" + (i + 1) : null, r.parentId);
            assertEquals(new PackedGeometryBox(i, i + 1, i + 10, i + 11), r.box);
            assertEquals("normal_active_region", r.kind);
            assertNull(r.areaKind);
            assertNull(r.idText);
            assertNull(r.number);
            assertNull(r.extraText);
            assertNull(r.extraBoxA);
            assertNull(r.extraBoxB);
        }
        NegativeUiRingMatch odd = frame.ringMatches.get(1);
        assertNull(odd.matchId);
        assertEquals("global-ring-0", frame.ringMatches.get(0).matchId);
        assertEquals("", frame.ringDiagnostics.get(0).reason);
        assertEquals(299, frame.ringDiagnostics.get(299).outerHitCount);
    }

    @Test
    void regionsCarryTheNumberWhenAsked() {
        PreprocessFrame frame = PreprocessResultProbe.build(3, 0, 0, true);
        for (PreprocessRegion r : frame.regions) {
            assertEquals("area", r.areaKind);
            assertEquals("text", r.idText);
            assertEquals(Long.valueOf(123456), r.number);
        }
    }
}
