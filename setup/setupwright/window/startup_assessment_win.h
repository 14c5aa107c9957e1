// The two registry answers the start-up assessment needs: the installer policy and whether the current
// user's uninstall registrations name the product. The keys are parameters so that tests can point them at
// a scratch key; the program uses the defaults.
#pragma once

#include <windows.h>

#include "folders.h"
#include "install_context.h"
#include "msi_api.h"

namespace setup {

inline constexpr wchar_t kInstallerPolicyKey[] = L"Software\\Policies\\Microsoft\\Windows\\Installer";
inline constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The policy value DisableUserInstalls is a REG_DWORD of exactly 1.
bool ReadDisableUserInstalls(HKEY root = HKEY_LOCAL_MACHINE, const wchar_t* subKey = kInstallerPolicyKey);

// Some subkey of the uninstall key has a REG_SZ DisplayName equal to the product display name, ignoring
// case. Subkeys that cannot be opened or read are skipped.
bool UserUninstallEntryNamesProduct(HKEY root = HKEY_CURRENT_USER, const wchar_t* subKey = kUninstallKey);

// Where start-up reads the policy and the current user's uninstall registrations.
struct StartupRegistry {
    HKEY policyRoot = HKEY_LOCAL_MACHINE;
    const wchar_t* policyKey = kInstallerPolicyKey;
    HKEY uninstallRoot = HKEY_CURRENT_USER;
    const wchar_t* uninstallKey = kUninstallKey;
};

// The start-up assessment on this machine: the policy, the installations of the product family, the
// uninstall registrations (only where the policy needs them) and the default folders, into the record.
void AssessStartupHere(InstallContext& context, const MsiApi& msi, const FolderApi& folders,
                       const StartupRegistry& registry = {});

}  // namespace setup
