package com.zunth.recognition.core.preprocess;

import java.util.List;

/** Host-side result class (test fixture): the white areas of one white-component scan. */
public final class WhiteComponentConnectionFrame {
    public final List<WhiteComponentConnectionSummary> summaries;

    @SuppressWarnings("unchecked")
    public WhiteComponentConnectionFrame(List<?> summaries) {
        this.summaries = (List<WhiteComponentConnectionSummary>) summaries;
    }
}
