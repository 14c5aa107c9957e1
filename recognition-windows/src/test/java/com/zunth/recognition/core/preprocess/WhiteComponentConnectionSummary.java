package com.zunth.recognition.core.preprocess;

import java.util.List;

/** Host-side result class (test fixture): one white area and the named boxes it reaches. */
public final class WhiteComponentConnectionSummary {
    public final String id;
    public final List<String> names;

    @SuppressWarnings("unchecked")
    public WhiteComponentConnectionSummary(String id, List<?> names) {
        this.id = id;
        this.names = (List<String>) names;
    }
}
