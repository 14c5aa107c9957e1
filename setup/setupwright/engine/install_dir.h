// The install folder the window shows and the launch uses: the chosen one, or the scope's default.
#pragma once

#include <string>

#include "folders.h"
#include "install_context.h"

namespace setup {

std::u16string CurrentInstallDir(const InstallContext& context, const FolderApi& folders);
#ifdef _WIN32
inline std::u16string CurrentInstallDir(const InstallContext& context) {
    return CurrentInstallDir(context, SystemFolderApi());
}
#endif

}  // namespace setup
