// What both installer programs know about the product: its build settings (generated into the build tree),
// the branded uninstall key the product's package writes, and the names of the installer logs.
#pragma once

#include <string>
#include <string_view>

#include "setup_product_settings.h"

namespace setup {

// "Software\Microsoft\Windows\CurrentVersion\Uninstall\" + the product folder name, under HKCU for a per-user
// installation and HKLM for a per-machine one. Values "UninstallString" and "InstallLocation" (REG_SZ).
const std::u16string& BrandedUninstallKeyPath();

// The package name used when no valid installed one is known: display name, "-", version, ".msi".
const std::u16string& DefaultPackageName();

// Log folder below the local application data folder: folder name and "Installer" written together.
std::u16string LogFolderName();
constexpr std::u16string_view kEventLogName = u"launch-diagnostics.log";
constexpr std::u16string_view kMsiInstallLogName = u"msi-install.log";
constexpr std::u16string_view kMsiFailedLogName = u"msi-install-last-failed.log";
constexpr std::u16string_view kMsiUninstallLogName = u"msi-uninstall.log";

}  // namespace setup
