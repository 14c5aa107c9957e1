package com.zunth.recognition.core.preprocess;

import java.util.List;

/** Host-side result class (test fixture): one preprocessed frame. */
public final class PreprocessFrame {
    public final int width;
    public final int height;
    public final long frameRef;
    public final long timeMs;
    public final List<PreprocessRegion> regions;
    public final int cellCount;
    public final int gridColumns;
    public final int candidateCount;
    public final int regionCount;
    public final int specialCellSum;
    public final int specialCellMax;
    public final List<NegativeUiRingMatch> ringMatches;
    public final List<NegativeUiRingScanDiagnostic> ringDiagnostics;
    public final double ringScanMs;

    @SuppressWarnings("unchecked")
    public PreprocessFrame(int width, int height, long frameRef, long timeMs, List<?> regions, int cellCount,
            int gridColumns, int candidateCount, int regionCount, int specialCellSum, int specialCellMax,
            List<?> ringMatches, List<?> ringDiagnostics, double ringScanMs) {
        this.width = width;
        this.height = height;
        this.frameRef = frameRef;
        this.timeMs = timeMs;
        this.regions = (List<PreprocessRegion>) regions;
        this.cellCount = cellCount;
        this.gridColumns = gridColumns;
        this.candidateCount = candidateCount;
        this.regionCount = regionCount;
        this.specialCellSum = specialCellSum;
        this.specialCellMax = specialCellMax;
        this.ringMatches = (List<NegativeUiRingMatch>) ringMatches;
        this.ringDiagnostics = (List<NegativeUiRingScanDiagnostic>) ringDiagnostics;
        this.ringScanMs = ringScanMs;
    }
}
