package com.zunth.recognition.testkit;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.function.Executable;

/** Small assertions shared by the native test suites. */
public final class JniAssertions {
    private JniAssertions() {}

    /** Runs the call, which must throw exactly {@code type} with exactly {@code message}. */
    public static <T extends Throwable> T assertThrowsExactly(Class<T> type, String message, Executable call) {
        T thrown = assertThrows(type, call);
        assertEquals(type, thrown.getClass());
        assertEquals(message, thrown.getMessage());
        return thrown;
    }
}
