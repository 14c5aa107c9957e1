/*
 * Joins the build's product settings into the uninstall key path, the default package name and the
 * log folder name; the first two are built once and returned by reference.
 */
#include "product.h"

namespace setup {

const std::u16string& BrandedUninstallKeyPath() {
    static const std::u16string path = std::u16string(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") +
                                       std::u16string(product::kFolderName);
    return path;
}

const std::u16string& DefaultPackageName() {
    static const std::u16string name =
        std::u16string(product::kDisplayName) + u"-" + std::u16string(product::kVersion) + u".msi";
    return name;
}

std::u16string LogFolderName() { return std::u16string(product::kFolderName) + u"Installer"; }

}  // namespace setup
