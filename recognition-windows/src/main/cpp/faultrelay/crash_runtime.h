// The process-wide crash-reporting state of faultrelay: configure and start the SDK once, close it again.
#pragma once

#include <string>

namespace faultrelay {

// What the host passes to the start: the two paths as UTF-16 units, release and environment as modified UTF-8.
struct CrashStartRequest {
    std::u16string databasePath;
    std::u16string handlerPath;
    std::string release;
    std::string environment;
};

// True while crash reporting runs (after a successful start, until the close).
bool crashReportingRunning();

// Configures the SDK with the request and starts it; true when it runs. Empty paths start nothing.
// The caller asks crashReportingRunning() first: this call always configures anew.
bool startCrashReporting(const CrashStartRequest& request);

// Shuts the SDK down when it runs; otherwise does nothing.
void closeCrashReporting();

}  // namespace faultrelay
