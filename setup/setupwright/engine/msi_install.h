// Windows Installer calls of an installation: the install with its same-version retry, the progress
// handler of a per-user installation, and the failed action of a kept log.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "install_context.h"
#include "msi_api.h"

namespace setup {

// Message filter of the progress handler: fatal exit, error, files in use, action start, progress, and
// files in use through the restart manager.
constexpr DWORD kProgressMessageFilter = 0x02000523;

uint32_t ForceRepairInstall(const MsiApi& msi, const std::u16string& packagePath, const std::u16string& commandLine,
                            bool writeEvents);
uint32_t InstallPackageWithRetry(const MsiApi& msi, const std::u16string& packagePath,
                                 const std::u16string& commandLine, bool sameVersion, bool writeEvents);

// What the progress handler is registered with: the run's context and the table whose records it reads.
struct ProgressSink {
    InstallContext* context;
    const MsiApi* msi;
};

// The external UI record handler: for each progress record it updates the context's progress fields and
// posts the progress message to mainWindow. Answers IDOK to every message. `sink` is a ProgressSink.
int WINAPI MsiProgressHandler(void* sink, UINT messageType, MSIHANDLE record);

// The per-user installation of a run: no installer UI, the progress handler registered for the call and
// removed after it, events written. 87 when the install folder cannot be passed (it holds a double quote).
uint32_t RunPerUserInstall(const MsiApi& msi, InstallContext& context, const std::u16string& packagePath);

// The failed action named in the last 2 MiB of a kept installer log; empty for a missing, empty or
// unreadable file.
std::u16string FailedActionFromLog(const std::u16string& path);

}  // namespace setup
