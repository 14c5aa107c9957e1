/*
 * Runs a table of paths through IsSafeLogPathForm, each with the verdict expected for the file
 * name msi-install.log. The accepted rows are the empty path and drive-letter paths that end in
 * the branded folder and that name, in upper or lower case.
 */
#include "log_path_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace setup {
namespace {

TEST(LogPathRule, Form) {
    struct Case {
        const char16_t* path;
        bool accepted;
    } cases[] = {
        {u"", true},
        {u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindowsInstaller\\msi-install.log", true},
        {u"c:\\users\\u\\appdata\\local\\brinmoorwindowsinstaller\\MSI-INSTALL.LOG", true},
        {u"D:/x\\BrinmoorWindowsInstaller\\msi-install.log", true},
        {u"C:\\BrinmoorWindowsInstaller\\msi-install.log", true},
        {u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindowsInstaller\\launch-diagnostics.log", false},  // another name
        {u"C:\\Windows\\System32\\config\\SAM", false},
        {u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows\\Installer\\msi-install.log", false},
        {u"C:\\x\\XBrinmoorWindowsInstaller\\msi-install.log", false},
        {u"\\\\server\\share\\BrinmoorWindowsInstaller\\msi-install.log", false},  // UNC
        {u"\\\\?\\C:\\BrinmoorWindowsInstaller\\msi-install.log", false},
        {u"relative\\BrinmoorWindowsInstaller\\msi-install.log", false},
        {u"Ｃ:\\BrinmoorWindowsInstaller\\msi-install.log", false},
        {u"C:\\x\\BrinmoorWindowsInstaller\\msi-install.log.exe", false},
        {u"C:\\x\\BrinmoorWindowsInstaller/msi-install.log", false},
    };
    // A failure prints the path's length in UTF-16 units, not its text, so 0 means the empty path.
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeLogPathForm(c.path, u"msi-install.log"), c.accepted) << std::u16string(c.path).size();
    }
    // The last part of this path is empty and so equals the empty name passed in; that match alone
    // must not get the path accepted.
    EXPECT_FALSE(IsSafeLogPathForm(u"C:\\x\\BrinmoorWindowsInstaller\\", u""));
}

}  // namespace
}  // namespace setup
