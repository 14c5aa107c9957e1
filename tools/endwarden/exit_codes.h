// endwarden's exit codes: a contract with whoever starts it. One value per cause, never reused.
#pragma once

namespace endwarden {

enum class ExitCode : int {
    Ok = 0,  // watch ended (record written, marker gone, or the wait failed); summary printed
    // 1 is returned by neither mode and stays free.
    InvalidCommandLine = 2,  // also when the command line cannot be split
    ProcessNotOpened = 3,
    RecordNotWritten = 4,
    EngineUnavailable = 5,  // summary: no debugger engine
    DumpNotOpened = 6,      // summary: engine set-up, dump opening or event wait failed
    NoExceptionEvent = 7,   // summary: the dump holds no usable exception event
};

inline int toInt(ExitCode code) { return static_cast<int>(code); }

}  // namespace endwarden
