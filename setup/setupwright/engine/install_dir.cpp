#include "install_dir.h"

namespace setup {

std::u16string CurrentInstallDir(const InstallContext& context, const FolderApi& folders) {
    if (!context.installDir.empty()) return context.installDir;
    return DefaultInstallDir(folders, context.installScope);
}

}  // namespace setup
