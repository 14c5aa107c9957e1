package com.zunth.recognition.core.preprocess;

/** Host-side result class (test fixture): how far the best candidate of one ring colour got. */
public final class NegativeUiRingScanDiagnostic {
    public final String colorName;
    public final String reason;
    public final int colorPointCount;
    public final int componentCount;
    public final int acceptedComponentCount;
    public final int largestComponentSize;
    public final int clusterCount;
    public final int largestClusterSize;
    public final double radius;
    public final double medianResidual;
    public final double p90Residual;
    public final int sectorCount;
    public final int longestSectorRun;
    public final double largestGapDegrees;
    public final int ringHitCount;
    public final int innerHitCount;
    public final int outerHitCount;

    public NegativeUiRingScanDiagnostic(String colorName, String reason, int colorPointCount, int componentCount,
            int acceptedComponentCount, int largestComponentSize, int clusterCount, int largestClusterSize,
            double radius, double medianResidual, double p90Residual, int sectorCount, int longestSectorRun,
            double largestGapDegrees, int ringHitCount, int innerHitCount, int outerHitCount) {
        this.colorName = colorName;
        this.reason = reason;
        this.colorPointCount = colorPointCount;
        this.componentCount = componentCount;
        this.acceptedComponentCount = acceptedComponentCount;
        this.largestComponentSize = largestComponentSize;
        this.clusterCount = clusterCount;
        this.largestClusterSize = largestClusterSize;
        this.radius = radius;
        this.medianResidual = medianResidual;
        this.p90Residual = p90Residual;
        this.sectorCount = sectorCount;
        this.longestSectorRun = longestSectorRun;
        this.largestGapDegrees = largestGapDegrees;
        this.ringHitCount = ringHitCount;
        this.innerHitCount = innerHitCount;
        this.outerHitCount = outerHitCount;
    }
}
