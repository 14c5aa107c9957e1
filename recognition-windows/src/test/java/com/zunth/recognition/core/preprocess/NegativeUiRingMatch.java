package com.zunth.recognition.core.preprocess;

/** Host-side result class (test fixture): one accepted negative-UI ring. */
public final class NegativeUiRingMatch {
    public final String colorName;
    public final String matchId;
    public final PackedGeometryBox box;
    public final int ringProbeCount;
    public final int ringHitCount;
    public final int halfRadiusProbeCount;
    public final int halfRadiusWhiteCount;
    public final int sectorCount;
    public final double ringCoverage;
    public final double halfRadiusWhiteFraction;

    public NegativeUiRingMatch(String colorName, String matchId, PackedGeometryBox box, int ringProbeCount,
            int ringHitCount, int halfRadiusProbeCount, int halfRadiusWhiteCount, int sectorCount, double ringCoverage,
            double halfRadiusWhiteFraction) {
        this.colorName = colorName;
        this.matchId = matchId;
        this.box = box;
        this.ringProbeCount = ringProbeCount;
        this.ringHitCount = ringHitCount;
        this.halfRadiusProbeCount = halfRadiusProbeCount;
        this.halfRadiusWhiteCount = halfRadiusWhiteCount;
        this.sectorCount = sectorCount;
        this.ringCoverage = ringCoverage;
        this.halfRadiusWhiteFraction = halfRadiusWhiteFraction;
    }
}
