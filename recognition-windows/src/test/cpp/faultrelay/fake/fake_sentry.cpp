// A recording stand-in for the crash-reporting SDK: every call is written to a log that tests read back, the
// options are checked to be the ones it handed out, and sentry_init takes them over whatever it returns.
#define FAULTRELAY_SDK_DEFINITIONS 1
#include "fake_sentry.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "faultrelay/crash_sdk.h"

// Tests never look inside it: the fake recognises an options object by its address in
// Recorder::live, and the serial is only assigned.
struct sentry_options_s {
    int serial;
};

namespace {

// State behind both the SDK functions and the controls. The mutex guards all the other fields.
struct Recorder {
    std::mutex mutex;
    std::string calls;
    // Copy handed out by fake_sentry_calls, so later calls can grow the log without moving the
    // text a test is reading. The next fake_sentry_calls overwrites it.
    std::string snapshot;
    // Objects made and not yet passed to sentry_init. A reset leaves this set alone, so an object
    // left behind stays counted across resets.
    std::set<sentry_options_t*> live;
    int nextSerial = 1;
    bool noOptions = false;
    int initResult = 0;
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

void hex(std::string& out, const char* format, unsigned value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

// Escaping the backslash as well keeps a real one apart from the start of an escape. Null gives
// the bare word null, an empty string gives two quotes.
std::string quotedUnits(const sentry_path_char* p) {
    if (p == nullptr) return "null";
    std::string out = "\"";
    for (; *p; ++p) {
        const unsigned u = static_cast<unsigned>(*p);
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            out += static_cast<char>(u);
        } else {
            hex(out, "\\u%04X", u);
        }
    }
    return out + "\"";
}

std::string quotedBytes(const char* p) {
    if (p == nullptr) return "null";
    std::string out = "\"";
    for (; *p; ++p) {
        // Without the step through unsigned char, a byte such as 0xE9 could turn negative and
        // print as \xFFFFFFE9 instead of \xE9.
        const unsigned b = static_cast<unsigned char>(*p);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            hex(out, "\\x%02X", b);
        }
    }
    return out + "\"";
}

// Null opts means a call without options and skips the ownership check. The function locks the
// recorder itself, so callers must not hold the mutex.
void record(sentry_options_t* opts, const char* name, const std::string& argument) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.calls += name;
    r.calls += "(";
    if (opts != nullptr && r.live.count(opts) == 0) {
        // The marker makes the line differ from the expected log, so a stale or foreign pointer
        // fails the comparison.
        r.calls += "<options not handed out>, ";
    }
    r.calls += argument + ")\n";
}

}  // namespace

FAKE_SENTRY_API void fake_sentry_reset(int noOptions, int initResult) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.calls.clear();
    r.noOptions = noOptions != 0;
    r.initResult = initResult;
}

FAKE_SENTRY_API const char* fake_sentry_calls(void) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.snapshot = r.calls;
    return r.snapshot.c_str();
}

FAKE_SENTRY_API int fake_sentry_live_options(void) {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    return static_cast<int>(r.live.size());
}

extern "C" {

sentry_options_t* sentry_options_new(void) {
    // Logged even when null is returned below, and before the lock is taken, because record()
    // locks the same non-recursive mutex.
    record(nullptr, "sentry_options_new", "");
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.noOptions) {
        return nullptr;
    }
    auto* opts = new sentry_options_s{r.nextSerial++};
    r.live.insert(opts);
    return opts;
}

void sentry_options_set_database_pathw(sentry_options_t* opts, const sentry_path_char* path) {
    record(opts, "sentry_options_set_database_pathw", quotedUnits(path));
}
void sentry_options_set_handler_pathw(sentry_options_t* opts, const sentry_path_char* path) {
    record(opts, "sentry_options_set_handler_pathw", quotedUnits(path));
}
void sentry_options_set_release(sentry_options_t* opts, const char* release) {
    record(opts, "sentry_options_set_release", quotedBytes(release));
}
void sentry_options_set_environment(sentry_options_t* opts, const char* environment) {
    record(opts, "sentry_options_set_environment", quotedBytes(environment));
}
void sentry_options_set_auto_session_tracking(sentry_options_t* opts, int val) {
    record(opts, "sentry_options_set_auto_session_tracking", std::to_string(val));
}
void sentry_options_set_crashpad_limit_stack_capture_to_sp(sentry_options_t* opts, int enabled) {
    record(opts, "sentry_options_set_crashpad_limit_stack_capture_to_sp", std::to_string(enabled));
}
void sentry_options_set_cache_keep(sentry_options_t* opts, int mode) {
    record(opts, "sentry_options_set_cache_keep", std::to_string(mode));
}
void sentry_options_set_cache_max_items(sentry_options_t* opts, size_t items) {
    record(opts, "sentry_options_set_cache_max_items", std::to_string(items));
}

int sentry_init(sentry_options_t* options) {
    // Must come before the erase below, or record() would mark valid options as not handed out.
    record(options, "sentry_init", "");
    Recorder& r = recorder();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Taken over in every case, as the SDK does: the caller must not touch the options again.
    if (r.live.erase(options) != 0) {
        delete options;
    }
    return r.initResult;
}

int sentry_close(void) {
    record(nullptr, "sentry_close", "");
    return 0;
}

}  // extern "C"
