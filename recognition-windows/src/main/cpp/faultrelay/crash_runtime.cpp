#include "faultrelay/crash_runtime.h"

#include <atomic>

#include "faultrelay/crash_sdk.h"

namespace faultrelay {
namespace {

// One byte, read with a load and changed with an exchange: the host calls from one thread at a time, and the
// SDK's own threads never touch it.
std::atomic<bool> crashRuntimeInitialized{false};

constexpr int kSessionTrackingOff = 0;
constexpr int kStackFromStackPointer = 1;
constexpr int kCacheKeepMode = 2;
constexpr size_t kCacheMaxItems = 20;

}  // namespace

bool crashReportingRunning() { return crashRuntimeInitialized.load(); }

bool startCrashReporting(const CrashStartRequest& request) {
    if (request.databasePath.empty() || request.handlerPath.empty()) {
        return false;
    }
    sentry_options_t* options = sentry_options_new();
    if (options == nullptr) {
        return false;
    }
    sentry_options_set_database_pathw(options, sdkPath(request.databasePath));
    sentry_options_set_handler_pathw(options, sdkPath(request.handlerPath));
    sentry_options_set_release(options, request.release.c_str());
    sentry_options_set_environment(options, request.environment.c_str());
    sentry_options_set_auto_session_tracking(options, kSessionTrackingOff);
    sentry_options_set_crashpad_limit_stack_capture_to_sp(options, kStackFromStackPointer);
    sentry_options_set_cache_keep(options, kCacheKeepMode);
    sentry_options_set_cache_max_items(options, kCacheMaxItems);
    // The SDK owns the options from here on, whether it starts or not.
    if (sentry_init(options) != 0) {
        return false;
    }
    crashRuntimeInitialized.exchange(true);
    return true;
}

void closeCrashReporting() {
    if (crashRuntimeInitialized.exchange(false)) {
        sentry_close();
    }
}

}  // namespace faultrelay
