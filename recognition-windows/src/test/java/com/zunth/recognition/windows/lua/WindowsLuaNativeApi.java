package com.zunth.recognition.windows.lua;

import java.util.ArrayList;
import java.util.List;

/**
 * The host's callback class (test fixture): records every call it receives and answers what a test set.
 * The natives bind it by name when the library loads.
 */
public final class WindowsLuaNativeApi {
    /** One call of onNativePerformOcr as received. */
    public record OcrRequest(String[] keywords, float[] region) {}

    private static final List<String[]> logs = new ArrayList<>();
    private static final List<OcrRequest> ocrRequests = new ArrayList<>();
    private static boolean ocrResult;
    private static RuntimeException ocrFailure;
    private static RuntimeException logFailure;

    private WindowsLuaNativeApi() {}

    public static synchronized void onNativeLog(String level, String message) {
        logs.add(new String[] {level, message});
        if (logFailure != null) {
            throw logFailure;
        }
    }

    public static synchronized boolean onNativePerformOcr(String[] keywords, float[] region) {
        ocrRequests.add(new OcrRequest(keywords, region));
        if (ocrFailure != null) {
            throw ocrFailure;
        }
        return ocrResult;
    }

    public static synchronized void reset() {
        logs.clear();
        ocrRequests.clear();
        ocrResult = false;
        ocrFailure = null;
        logFailure = null;
    }

    public static synchronized List<String[]> logs() {
        return new ArrayList<>(logs);
    }

    public static synchronized List<OcrRequest> ocrRequests() {
        return new ArrayList<>(ocrRequests);
    }

    public static synchronized void answerOcr(boolean result) {
        ocrResult = result;
    }

    public static synchronized void failOcr(RuntimeException failure) {
        ocrFailure = failure;
    }

    public static synchronized void failLog(RuntimeException failure) {
        logFailure = failure;
    }
}
