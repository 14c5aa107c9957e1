/*
 * Answers questions about a single window: cloaking, title, rectangle and the executable behind
 * it. Failed queries become plain results, such as false or an empty string, so a window that
 * vanishes midway does not raise here. captureSupported() differs: it passes on to WgcPlatform and
 * can raise.
 */
#include "win32_windows.h"

#include <dwmapi.h>

#include <vector>

#include "glassgrab/window_id.h"
#include "wgc_platform.h"
#include "win32/owners.h"

namespace wgc {

bool Win32Windows::isCloaked(HWND window) {
    DWORD cloaked = 0;
    // A failing query (no desktop composition) counts as not cloaked.
    return SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked != 0;
}

std::u16string Win32Windows::title(HWND window) {
    const int n = GetWindowTextLengthW(window);
    if (n <= 0) {
        return {};
    }
    // One extra unit holds the terminator. The title may change between the two calls, so the
    // copied count decides: length 5 gives 6 units, and a title since cut to "abc" yields 3.
    std::vector<wchar_t> buffer(static_cast<size_t>(n) + 1);
    int copied = GetWindowTextW(window, buffer.data(), n + 1);
    if (copied < 0) copied = 0;
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<size_t>(copied));
}

bool Win32Windows::rect(HWND window, glassgrab::WindowRect& out) {
    RECT r;
    if (!GetWindowRect(window, &r)) {
        return false;
    }
    out = {r.left, r.top, r.right, r.bottom};
    return true;
}

std::u16string Win32Windows::processImageName(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // A zero id means the window is gone; our own process is left unnamed too.
    if (pid == 0 || pid == GetCurrentProcessId()) {
        return {};
    }
    const win32::ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) {
        return {};
    }
    wchar_t path[260];
    // Goes in as the capacity and comes back as the length without the terminator. A path that
    // does not fit fails the query and leaves the name empty.
    DWORD size = 260;
    std::u16string name;
    if (QueryFullProcessImageNameW(process.get(), 0, path, &size)) {
        name = glassgrab::ExecutableNameFromPath(
            std::u16string(reinterpret_cast<const char16_t*>(path), static_cast<size_t>(size)));
    }
    return name;
}

bool Win32Windows::captureSupported() { return WgcPlatform::IsSupported(); }

}  // namespace wgc
