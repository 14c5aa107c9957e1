/*
 * Checks how the installation folder is chosen: a folder set in the context wins, otherwise the
 * scope picks the default. A fake FolderApi supplies fixed base folders, so the results do not
 * depend on the machine.
 */
#include "install_dir.h"

#include <gtest/gtest.h>

#include "test_paths.h"

namespace setup {
namespace {

const FolderApi kFolders{
    [](int csidl, std::u16string& out) {
        out = csidl == kCsidlProgramFilesCreate ? u"C:\\Program Files" : u"C:\\Users\\u\\AppData\\Local";
        return true;
    },
    [](const char16_t*, std::u16string&) -> uint32_t { return 0; },
    [](std::u16string&) -> uint32_t { return 0; },
    &test::UnchangedFullPath,
};

TEST(CurrentInstallDir, ChosenFolderOrTheScopesDefault) {
    InstallContext context;
    // A new context has the CurrentUser scope, hence the local application data folder.
    EXPECT_EQ(CurrentInstallDir(context, kFolders), u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows");
    context.installScope = InstallScope::AllUsers;
    EXPECT_EQ(CurrentInstallDir(context, kFolders), u"C:\\Program Files\\BrinmoorWindows");
    context.installDir = u"D:\\Apps/Tallisk/";
    EXPECT_EQ(CurrentInstallDir(context, kFolders), u"D:\\Apps/Tallisk/");  // returned unchanged
}

}  // namespace
}  // namespace setup
