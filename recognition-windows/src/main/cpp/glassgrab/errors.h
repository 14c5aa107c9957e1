// Error words, HRESULT texts and the callback failure record of window capture. Every message that reaches
// Java starts with one of the error words.
#pragma once

#include <cstdint>
#include <string>

#include "winrt/hresult_error.h"

namespace glassgrab {

using winrt_lite::FormatHresult;
using winrt_lite::HresultError;

// Most of these are thrown as std::runtime_error and reach Java unchanged through
// CaptureFailures::message, so editing a text changes what the Java side receives.
constexpr const char* kWgcUnsupported = "WGC_UNSUPPORTED: Windows Graphics Capture is unsupported";
constexpr const char* kInvalidWindowId = "WINDOW_NOT_FOUND: invalid window id";
constexpr const char* kWindowGone = "WINDOW_NOT_FOUND: window no longer exists";
constexpr const char* kStoullInvalid = "invalid stoull argument";
constexpr const char* kStoullRange = "stoull argument out of range";
constexpr const char* kWindowMinimized = "WINDOW_MINIMIZED: unable to restore the capture window";
constexpr const char* kInvalidHandle = "CAPTURE_START_FAILED: capture session handle is invalid";
constexpr const char* kSessionClosed = "CAPTURE_START_FAILED: stage=next_frame reason=session_closed";
constexpr const char* kFrameTimeout = "FRAME_TIMEOUT: stage=frame_arrived reason=no_frame_before_timeout";
// Raised when a close lands after NextFrame took a frame but before RecreateFramePool gets the
// lock; a close noticed while waiting or just before the copy gives kSessionClosed.
constexpr const char* kPoolOnClosedSession = "CAPTURE_START_FAILED: capture session is closed";
constexpr const char* kSurfaceSmaller = "CAPTURE_START_FAILED: WGC surface is smaller than its content";
constexpr const char* kOpenOutOfMemory = "CAPTURE_START_FAILED: stage=open reason=out_of_memory";
// Covers every std::bad_alloc in nextFrameInto, including the one thrown for a frame whose byte
// count exceeds the int32_t maximum.
constexpr const char* kCopyOutOfMemory = "CAPTURE_START_FAILED: stage=frame_copy reason=out_of_memory";
constexpr const char* kCloseOutOfMemory = "CAPTURE_START_FAILED: stage=close reason=out_of_memory";
constexpr const char* kCloseUnknown = "CAPTURE_START_FAILED: stage=close reason=unknown_native_exception";

// Failure HRESULTs are negative as int32_t, so the cast lets them match the unsigned labels:
// -2147467260 becomes 0x80004004 and yields WINDOW_NOT_FOUND.
inline const char* ErrorCodeForHresult(int32_t hresult) {
    switch (static_cast<uint32_t>(hresult)) {
        case 0x80000013u:  // RO_E_CLOSED
        case 0x80004004u:  // E_ABORT
        case 0x80010108u:  // RPC_E_DISCONNECTED
            return "WINDOW_NOT_FOUND";
        case 0x80070057u:  // E_INVALIDARG
            return "WINDOW_NOT_CAPTURABLE";
        case 0x887A0005u:  // DXGI_ERROR_DEVICE_REMOVED
        case 0x887A0006u:  // DXGI_ERROR_DEVICE_HUNG
        case 0x887A0007u:  // DXGI_ERROR_DEVICE_RESET
        case 0x887A0020u:  // DXGI_ERROR_DRIVER_INTERNAL_ERROR
        case 0x887A0026u:  // DXGI_ERROR_ACCESS_LOST
            return "CAPTURE_DEVICE_LOST";
        default:
            return "CAPTURE_START_FAILED";
    }
}

// W(h) + ": stage=<stage> hresult=" + X(h)
inline std::string StageMessage(const char* stage, int32_t hresult) {
    // For stage "open" and 0x80070057 the text begins "WINDOW_NOT_CAPTURABLE: stage=open
    // hresult=".
    return std::string(ErrorCodeForHresult(hresult)) + ": stage=" + stage + " hresult=" + FormatHresult(hresult);
}

// None means nothing has been recorded yet: StoreFailure writes only while it is set, so the first
// failure wins.
enum class FailureCategory : int32_t {
    None = 0,
    WindowNotFound = 1,
    DeviceLost = 2,
    OutOfMemory = 3,
    CallbackFailed = 4
};

inline FailureCategory FailureCategoryForHresult(int32_t hresult) {
    // Tested first because ErrorCodeForHresult has no case for this code, and it would otherwise
    // end as CallbackFailed.
    if (static_cast<uint32_t>(hresult) == 0x8007000Eu) {
        return FailureCategory::OutOfMemory;
    }
    // Held as std::string so that == compares text, not pointers. The literals must match those in
    // ErrorCodeForHresult exactly, or the failure falls through to CallbackFailed.
    const std::string word = ErrorCodeForHresult(hresult);
    if (word == "WINDOW_NOT_FOUND") return FailureCategory::WindowNotFound;
    if (word == "CAPTURE_DEVICE_LOST") return FailureCategory::DeviceLost;
    return FailureCategory::CallbackFailed;  // E_INVALIDARG included: from a callback it is no refusal of the window
}

// OutOfMemory and CallbackFailed share one error word and differ only in their reason.
inline std::string FailureMessage(FailureCategory category, int32_t hresult) {
    const std::string x = FormatHresult(hresult);
    switch (category) {
        case FailureCategory::WindowNotFound:
            return "WINDOW_NOT_FOUND: stage=frame_arrived hresult=" + x;
        case FailureCategory::DeviceLost:
            return "CAPTURE_DEVICE_LOST: stage=frame_arrived hresult=" + x;
        case FailureCategory::OutOfMemory:
            return "CAPTURE_START_FAILED: stage=frame_arrived reason=out_of_memory hresult=" + x;
        case FailureCategory::CallbackFailed:
            return "CAPTURE_START_FAILED: stage=frame_arrived reason=callback_failed hresult=" + x;
        // Yields an empty string; ThrowIfFailureRecorded rules None out before calling.
        case FailureCategory::None:
            break;
    }
    return {};
}

}  // namespace glassgrab
