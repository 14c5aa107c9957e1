package com.zunth.recognition.windows.lua;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * Cost of one trivial native round trip from Java, run by hand (the test runs exclude the tag):
 * java -Dnative.lib.scriptvault=$PWD/build/bench/bin/libscriptvault.so -jar /usr/share/java/junit-platform-console-standalone.jar \
 *   --class-path build/linux/recognition-windows/host-tests.jar --scan-class-path --include-tag timing
 */
@Tag("timing")
class LuaRoundTripTimingTest {
    @Test
    void trivialNativeCall() {
        long state = WindowsLuaJni.newState();
        try {
            int calls = 5_000_000;
            long sink = 0;
            for (int round = 0; round < 3; round++) {  // the first rounds warm the JIT up
                long start = System.nanoTime();
                for (int i = 0; i < calls; i++) {
                    sink += WindowsLuaJni.getTop(state);
                }
                long elapsed = System.nanoTime() - start;
                System.out.printf("getTop round trip: %.1f ns per call (round %d)%n", (double) elapsed / calls, round);
            }
            assertEquals(0, sink);
        } finally {
            WindowsLuaJni.closeState(state);
        }
    }
}
