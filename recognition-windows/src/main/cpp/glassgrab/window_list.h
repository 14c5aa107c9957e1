// Which top-level windows the window list reports, and the record of each. The window system is a template
// parameter W (the Win32 calls in the shipped build) with:
//   forEachTopLevel(f)            f(Handle) for each window, in the system's order
//   isVisible(h), isCloaked(h), extendedStyle(h), ownerProcessId(h), currentProcessId()
//   title(h) -> u16string, rect(h, WindowRect&) -> bool, processImageName(h) -> u16string
//   handleValue(h) -> uint64_t, captureSupported() -> bool (raises on a failing test)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "glassgrab/window_id.h"

namespace glassgrab {

struct WindowRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct WindowRecord {
    std::string windowId;
    std::u16string title;
    std::u16string processName;
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool captureSupported = false;
};

constexpr uint32_t kToolWindowStyle = 0x80;  // WS_EX_TOOLWINDOW

// Appends the record of `window` when it qualifies; the tests run in this order and the first miss skips it.
template <class W>
void EnumCaptureWindowsProc(W& windows, typename W::Handle window, std::vector<WindowRecord>& records) {
    if (!windows.isVisible(window) || windows.isCloaked(window)) return;
    if (windows.extendedStyle(window) & kToolWindowStyle) return;
    if (windows.ownerProcessId(window) == windows.currentProcessId()) return;
    std::u16string title = windows.title(window);
    if (IsBlankTitle(title)) return;
    WindowRect r;
    if (!windows.rect(window, r)) return;
    const int64_t width = int64_t{r.right} - r.left;
    const int64_t height = int64_t{r.bottom} - r.top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return;

    WindowRecord record;
    record.windowId = FormatWindowId(windows.handleValue(window));
    // Java gets these as UTF-16: a unit no character can be made of arrives as U+FFFD.
    record.title = ReplaceUnpairedSurrogates(std::move(title));
    record.processName = ReplaceUnpairedSurrogates(windows.processImageName(window));
    record.left = r.left;
    record.top = r.top;
    record.width = static_cast<int32_t>(width);
    record.height = static_cast<int32_t>(height);
    record.captureSupported = windows.captureSupported();
    records.push_back(std::move(record));
}

template <class W>
std::vector<WindowRecord> EnumerateCaptureWindows(W& windows) {
    std::vector<WindowRecord> records;
    windows.forEachTopLevel([&](typename W::Handle window) { EnumCaptureWindowsProc(windows, window, records); });
    return records;
}

}  // namespace glassgrab
