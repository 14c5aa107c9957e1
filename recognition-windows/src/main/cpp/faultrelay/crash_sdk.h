// The eleven calls of the crash-reporting SDK that faultrelay makes, declared here from the SDK's public C API
// (the options object stays opaque). The Windows build links them from sentry.dll through an import library
// made from sentry.def; the linux build, which only serves the JVM tests, links the recording fake.
#pragma once

#include <cstddef>
#include <string>

#if defined(_WIN32) && defined(FAULTRELAY_SDK_DEFINITIONS)
#define FAULTRELAY_SDK_API __declspec(dllexport)
#elif defined(_WIN32)
#define FAULTRELAY_SDK_API __declspec(dllimport)
#elif defined(FAULTRELAY_SDK_DEFINITIONS)
#define FAULTRELAY_SDK_API __attribute__((visibility("default")))
#else
#define FAULTRELAY_SDK_API
#endif

// The SDK's path setters take 16-bit units on Windows; the linux stand-ins take the same units, so both builds
// make one call sequence.
#ifdef _WIN32
using sentry_path_char = wchar_t;
#else
using sentry_path_char = char16_t;
#endif
static_assert(sizeof(sentry_path_char) == sizeof(char16_t), "paths go to the SDK as UTF-16 units");

extern "C" {
typedef struct sentry_options_s sentry_options_t;

FAULTRELAY_SDK_API sentry_options_t* sentry_options_new(void);
FAULTRELAY_SDK_API void sentry_options_set_database_pathw(sentry_options_t* opts, const sentry_path_char* path);
FAULTRELAY_SDK_API void sentry_options_set_handler_pathw(sentry_options_t* opts, const sentry_path_char* path);
FAULTRELAY_SDK_API void sentry_options_set_release(sentry_options_t* opts, const char* release);
FAULTRELAY_SDK_API void sentry_options_set_environment(sentry_options_t* opts, const char* environment);
FAULTRELAY_SDK_API void sentry_options_set_auto_session_tracking(sentry_options_t* opts, int val);
FAULTRELAY_SDK_API void sentry_options_set_crashpad_limit_stack_capture_to_sp(sentry_options_t* opts, int enabled);
FAULTRELAY_SDK_API void sentry_options_set_cache_keep(sentry_options_t* opts, int mode);
FAULTRELAY_SDK_API void sentry_options_set_cache_max_items(sentry_options_t* opts, size_t items);
FAULTRELAY_SDK_API int sentry_init(sentry_options_t* options);
FAULTRELAY_SDK_API int sentry_close(void);
}

inline const sentry_path_char* sdkPath(const std::u16string& units) {
    return reinterpret_cast<const sentry_path_char*>(units.c_str());
}
