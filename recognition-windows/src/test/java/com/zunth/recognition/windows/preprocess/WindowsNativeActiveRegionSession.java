package com.zunth.recognition.windows.preprocess;

import com.zunth.recognition.core.preprocess.HandColorBootstrapScanResult;
import com.zunth.recognition.core.preprocess.PreprocessFrame;
import com.zunth.recognition.core.preprocess.WhiteComponentConnectionFrame;
import com.zunth.recognition.testkit.NativeLibraries;

/** Host-side declaration of the preprocessing session natives (test fixture). */
public final class WindowsNativeActiveRegionSession {
    static {
        NativeLibraries.load("tableseer");
    }

    private WindowsNativeActiveRegionSession() {}

    public static native long nativeCreate();

    public static native void nativeRelease(long handle);

    public static native void nativeReset(long handle);

    public static native PreprocessFrame nativeUpdate(long handle, byte[] pixels, int width, int height, int stride,
            long frameRef, long timeMs, int gridCells, double staleAfterSeconds, double shortStaleAfterSeconds,
            double whiteHoldSeconds, int reservedIntA, int minRegionCells, double denseScore, int confirmHits,
            int mergeGapCells, int maxRegions, int maxMisses, int reservedIntB, boolean specialEnabled,
            int minSpecialCells, boolean filterSpecialAreas, int[] specialRules, double[] exclusionBoxes,
            int[] whiteRules, String[] ringNames, int[] ringRules);

    public static native HandColorBootstrapScanResult nativeDetectHandColorCandidates(long handle, long frameRef,
            long timeMs, double[] box, boolean allowVerticalOverflow, int minHitPoints, int maxWhiteGap,
            int minAdjacency, int maxVerticalOverflow, int mergeMaxColumnGap, int mergeMinSharedRows,
            String[] ruleNames, int[] rules);

    public static native PreprocessFrame nativeDetectSpecialAreaRegions(long handle, long frameRef, long timeMs,
            String areaKind, String regionKind, double[] areaBox);

    public static native WhiteComponentConnectionFrame nativeDetectWhiteComponentConnections(long handle,
            long frameRef, long timeMs, double[] box, String[] names, double[] boxes);
}
