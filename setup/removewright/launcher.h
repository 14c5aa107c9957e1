// Launcher mode: checks, confirmation, the temporary copy and its start. Runs on the main thread and talks
// to the user through message boxes only. Also the pieces the copy uses again (relation test, error box,
// own program path).
#pragma once

#include <windows.h>

#include <string>

#include "msi_api.h"

namespace removewright {

// The exit code: 0 when the copy was started, else the cause (1605, 1618, 1602, a system error).
DWORD UninstallLauncher(const setup::MsiApi& msi, const std::u16string& productCode);

// Whether Windows Installer lists the code among the related products of the product's upgrade code.
bool IsRelatedProduct(const setup::MsiApi& msi, const std::u16string& productCode);

// A product property as the current user sees it; empty when it cannot be read.
std::u16string GetProductProperty(const setup::MsiApi& msi, const std::u16string& productCode,
                                  const char16_t* property);

// Whether another process runs an image inside the location.
bool IsAppRunning(const std::u16string& location);

// Makes the temporary folder and copies the program into it. Both outputs are set as soon as they are
// known. On failure the cause is left in GetLastError() and no folder is left behind.
bool CopySelfToTemp(std::u16string& copyPath, std::u16string& copyFolder);

// The Windows Installer log of the removal, its folder made first; empty when there is no such folder.
std::u16string UninstallLogPath();

void ShowLaunchFailure(DWORD code, const std::u16string& logPath);

// The program's own path (no length limit); empty when it cannot be read.
std::u16string OwnProgramPath();

}  // namespace removewright
