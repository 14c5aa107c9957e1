package com.zunth.recognition.testkit;

/** Loads a native library under test from the path the test run passes as -Dnative.lib.NAME=PATH. */
public final class NativeLibraries {
    private NativeLibraries() {}

    public static void load(String name) {
        String path = System.getProperty("native.lib." + name);
        if (path == null || path.isEmpty()) {
            throw new IllegalStateException("no -Dnative.lib." + name + " given");
        }
        System.load(path);
    }
}
