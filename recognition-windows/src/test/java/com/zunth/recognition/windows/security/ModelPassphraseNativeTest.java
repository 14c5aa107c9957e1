package com.zunth.recognition.windows.security;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNotSame;

import org.junit.jupiter.api.Test;

class ModelPassphraseNativeTest {
    @Test
    void everyCallGivesANewArrayOfTwentyEqualUnits() {
        char[] first = WindowsModelKeyProvider.nativeModelPassphrase();
        char[] second = WindowsModelKeyProvider.nativeModelPassphrase();
        assertNotNull(first);
        assertEquals(20, first.length);
        assertNotSame(first, second);
        assertArrayEquals(first, second);
        // Writing into one array leaves the next call's value alone.
        java.util.Arrays.fill(first, 'x');
        assertArrayEquals(second, WindowsModelKeyProvider.nativeModelPassphrase());
    }
}
