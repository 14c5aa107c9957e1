package com.zunth.recognition.core.preprocess;

/** Host-side result class (test fixture): time and counts of one hand-colour bootstrap scan. */
public final class HandColorBootstrapScanMetrics {
    public final double elapsedMs;
    public final int ruleCount;
    public final int candidateCellCount;
    public final int matchedRuleCount;
    public final int rawComponentCount;
    public final int mergedComponentCount;

    public HandColorBootstrapScanMetrics(double elapsedMs, int ruleCount, int candidateCellCount, int matchedRuleCount,
            int rawComponentCount, int mergedComponentCount) {
        this.elapsedMs = elapsedMs;
        this.ruleCount = ruleCount;
        this.candidateCellCount = candidateCellCount;
        this.matchedRuleCount = matchedRuleCount;
        this.rawComponentCount = rawComponentCount;
        this.mergedComponentCount = mergedComponentCount;
    }
}
