// Controls of the recording stand-in for the crash-reporting SDK (tests only; never beside a shipped binary).
#pragma once

#ifdef _WIN32
#define FAKE_SENTRY_API extern "C" __declspec(dllexport)
#else
#define FAKE_SENTRY_API extern "C" __attribute__((visibility("default")))
#endif

// Forgets every call and sets the next behaviour: sentry_options_new returns nothing when noOptions is set,
// and sentry_init returns initResult.
FAKE_SENTRY_API void fake_sentry_reset(int noOptions, int initResult);

// The calls made since the last reset, one a line ("name(argument)"), strings quoted; 16-bit path units and
// bytes outside printable ASCII are written as \uXXXX and \xHH. Valid until the next call into the fake.
FAKE_SENTRY_API const char* fake_sentry_calls(void);

// Options objects made by sentry_options_new and not yet taken over by sentry_init.
FAKE_SENTRY_API int fake_sentry_live_options(void);

// Function types of the controls, for tests that reach the fake through GetProcAddress.
using FakeSentryReset = void (*)(int, int);
using FakeSentryCalls = const char* (*)();
using FakeSentryLiveOptions = int (*)();
