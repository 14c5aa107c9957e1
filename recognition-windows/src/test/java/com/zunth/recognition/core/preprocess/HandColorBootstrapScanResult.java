package com.zunth.recognition.core.preprocess;

import java.util.List;

/** Host-side result class (test fixture): the answer of one hand-colour bootstrap scan. */
public final class HandColorBootstrapScanResult {
    public final int frameWidth;
    public final int frameHeight;
    public final long frameRef;
    public final long timeMs;
    public final String id;
    public final List<HandColorCandidateComponent> components;
    public final HandColorBootstrapScanMetrics metrics;

    @SuppressWarnings("unchecked")
    public HandColorBootstrapScanResult(int frameWidth, int frameHeight, long frameRef, long timeMs, String id,
            List<?> components, HandColorBootstrapScanMetrics metrics) {
        this.frameWidth = frameWidth;
        this.frameHeight = frameHeight;
        this.frameRef = frameRef;
        this.timeMs = timeMs;
        this.id = id;
        this.components = (List<HandColorCandidateComponent>) components;
        this.metrics = metrics;
    }
}
