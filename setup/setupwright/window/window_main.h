// The window instance of the installer: the start-up assessment, the main window with its five controls,
// its window procedure and the message loop, all over the one process-wide run record.
#pragma once

#include <windows.h>

#include "install_context.h"

namespace setup {

inline constexpr wchar_t kInstallerWindowClass[] = L"ZUNTHInstallerWindow";
inline constexpr int kClientWidth = 1080;
inline constexpr int kClientHeight = 720;

// Exit codes of the window instance besides the message loop's own.
inline constexpr int kExitClassNotRegistered = 1;
inline constexpr int kExitWindowNotCreated = 2;

// The record of this process's window instance; the install worker gets its address.
extern InstallContext CurrentInstall;

// The origin of the running file, the installer policy and the installations found, into the record. Runs
// once, before any window or thread exists.
void AssessWindowStartup();

// The drawing resources, the window class, the main window and its controls, the dark title bar; shows the
// window with `showCommand` and gives the primary button the focus. 0, or the exit code of the failure
// (the resources are deleted again then).
int CreateInstallerWindow(HINSTANCE instance, int showCommand);

// Runs the messages of the thread's windows until the quit message; its wParam.
int RunMessageLoop();

// Deletes what CreateInstallerWindow made for drawing.
void DeleteInstallerResources();

LRESULT CALLBACK InstallerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The whole window instance: assessment, window, message loop, clean-up. Returns the process exit code.
int RunWindowInstance(HINSTANCE instance, int showCommand);

}  // namespace setup
