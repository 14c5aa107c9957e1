package com.zunth.recognition.windows.preprocess;

import com.zunth.recognition.core.preprocess.PreprocessFrame;

/** One nativeUpdate call with the host's usual tuning values; tests change the fields they care about. */
final class UpdateCall {
    long handle;
    byte[] pixels;
    int width;
    int height;
    int stride;
    long frameRef = 1;
    long timeMs = 1000;
    int gridCells = 378;
    double staleAfterSeconds = 5;
    double shortStaleAfterSeconds = 3;
    double whiteHoldSeconds = 0.5;
    int minRegionCells = 35;
    double denseScore = 0.4;
    int confirmHits = 3;
    int mergeGapCells = 8;
    int maxRegions = 32;
    int maxMisses = 2;
    boolean specialEnabled = true;
    int minSpecialCells = 1;
    boolean filterSpecialAreas = true;
    int[] specialRules;
    double[] exclusionBoxes;
    int[] whiteRules;
    String[] ringNames;
    int[] ringRules;

    UpdateCall(long handle, int width, int height) {
        this.handle = handle;
        this.width = width;
        this.height = height;
        this.stride = width * 4;
        this.pixels = new byte[width * height * 4];
    }

    PreprocessFrame run() {
        return WindowsNativeActiveRegionSession.nativeUpdate(handle, pixels, width, height, stride, frameRef, timeMs,
                gridCells, staleAfterSeconds, shortStaleAfterSeconds, whiteHoldSeconds, 0, minRegionCells, denseScore,
                confirmHits, mergeGapCells, maxRegions, maxMisses, 0, specialEnabled, minSpecialCells,
                filterSpecialAreas, specialRules, exclusionBoxes, whiteRules, ringNames, ringRules);
    }
}
