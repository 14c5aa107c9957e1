package com.zunth.recognition.windows.security;

import com.zunth.recognition.testkit.NativeLibraries;

/** Host-side declaration of the model passphrase native (test fixture). */
public final class WindowsModelKeyProvider {
    static {
        NativeLibraries.load("tableseer");
    }

    private WindowsModelKeyProvider() {}

    public static native char[] nativeModelPassphrase();
}
