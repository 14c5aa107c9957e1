package com.zunth.recognition.testkit;

import com.zunth.recognition.core.preprocess.PreprocessFrame;

/** Testkit native of tableseer: a PreprocessFrame built from synthetic records. */
public final class PreprocessResultProbe {
    private PreprocessResultProbe() {}

    public static native PreprocessFrame build(int regions, int matches, int diagnostics, boolean withNumber);
}
