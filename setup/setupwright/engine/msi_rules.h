// The installer's use of Windows Installer, as portable rules: the property string of an installation, the
// same-version retry and forced repair, the progress arithmetic, package file names and the failed action of
// a kept installer log. The Windows calls around them are msi_install.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "install_context.h"

namespace setup {

// "REBOOT=ReallySuppress ALLUSERS=2 MSIINSTALLPERUSER=..." with INSTALLDIR in double quotes and the desktop
// shortcut flag. nullopt for a folder holding a double quote: it would end the value and add properties of
// its own to an installation that may run elevated.
std::optional<std::u16string> BuildMsiCommandLine(InstallScope scope, std::u16string_view installDir,
                                                  bool desktopShortcut);

// One MsiInstallProductW of the package with a property string, and an event writer.
using InstallCall = std::function<uint32_t(const std::u16string& commandLine)>;
using EventWriter = std::function<void(std::u16string_view text)>;

// Two passes: ADDLOCAL=ALL, then (only after a first pass that returned 0) REINSTALL=ALL, both REINSTALLMODE=amus.
uint32_t ForceRepairInstall(const InstallCall& install, const EventWriter& events, const std::u16string& commandLine,
                            bool writeEvents);
// A same-version run repairs at once; any other run installs and repairs only after 1638 (another version).
uint32_t InstallPackageWithRetry(const InstallCall& install, const EventWriter& events,
                                 const std::u16string& commandLine, bool sameVersion, bool writeEvents);

// Progress record fields as MsiRecordGetInteger gives them (MSI_NULL_INTEGER, -2^31, for a missing one).
// Applies the record to the context's three progress fields and gives the progress message's value (12 to 95).
// Sums are formed in 64 bits and saturated to int32: custom actions may send any value.
int32_t ApplyProgressRecord(InstallContext& context, int32_t f1, int32_t f2, int32_t f3);

// At least 5 units, neither "\" nor "/", ending in ".msi" in any A-Z case.
bool IsValidPackageName(std::u16string_view name);

// The failed action named by the first acceptable "Return value 3." line of a log's last bytes (8-bit, or
// UTF-16LE when the bytes hold a zero byte): the text between the line's ": " and the ". " before the
// marker, at most 72 units of A-Z, a-z, 0-9 and "_", never "INSTALL". Empty when none is found.
std::u16string FailedActionFromLogBytes(std::string_view bytes);

}  // namespace setup
