// Execute mode, run by the temporary copy: a small progress window with a marquee, the removal on a worker
// thread, a check that the product is really gone, the result box, and the copy's own deletion at the next
// restart of Windows.
#pragma once

#include <windows.h>

#include <string>

#include "log_path_hold.h"
#include "msi_api.h"

namespace removewright {

constexpr UINT kRemovalDoneMessage = WM_APP + 1;  // wParam: the removal result; lParam: 1 when it wrote its log

// The copy's exit code: 1605 when the product is not this product's, a system error when the window or the
// worker cannot be made, else 0 whatever the removal gave (the user has seen it in the result box). A log
// path that the log-path rule refuses counts as none.
DWORD UninstallExecute(const setup::MsiApi& msi, HINSTANCE instance, const std::u16string& productCode,
                       const std::u16string& logPath);

LRESULT CALLBACK UninstallWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The worker thread: removes the product, checks the result and posts it to the progress window.
DWORD WINAPI UninstallWorker(void* parameter);

// The worker's steps before the posting: the removal result as the user will see it. The log, when the hold
// names one whose old file could be removed, is started afresh; `logWritten` tells whether it was.
DWORD RemoveProduct(const setup::MsiApi& msi, const std::u16string& productCode, const setup::LogPathHold& log,
                    bool* logWritten = nullptr);

// Whether the branded uninstall key under root names the product code in its "UninstallString".
bool BrandedKeyHoldsProduct(HKEY root, const std::u16string& productCode);

void ShowUninstallResult(DWORD code, const std::u16string& logPath);

// Registers the program file and then its folder for deletion at the next restart; results are ignored.
void ScheduleSelfDeletion();

// The pieces of execute mode one by one, for the tests: the state the window and the worker read, the
// window class and the progress window (null with GetLastError() on failure).
void SetExecuteState(const setup::MsiApi& msi, const std::u16string& productCode, setup::LogPathHold log);
bool RegisterProgressClass(HINSTANCE instance);
HWND CreateProgressWindow(HINSTANCE instance);

}  // namespace removewright
