// Runs under Wine on a fixture made from Linux (Wine cannot make links itself): log_path_hold_test.sh
// passes its folder in SETUP_LOG_FIXTURE.
#include "log_path_hold.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "event_log.h"
#include "wide.h"

namespace setup {
namespace {

std::u16string Fixture(const char16_t* relative) {
    wchar_t root[MAX_PATH] = {};
    GetEnvironmentVariableW(L"SETUP_LOG_FIXTURE", root, MAX_PATH);
    return FromWide(root) + u"\\" + relative;
}

constexpr char16_t kName[] = u"msi-install.log";

bool Exists(const std::u16string& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

TEST(LogPathHold, PlainFolderAndFileAreHeld) {
    const std::u16string path = Fixture(u"plain\\BrinmoorWindowsInstaller\\msi-install.log");
    ASSERT_TRUE(Exists(path));
    auto hold = LogPathHold::Acquire(path, kName);
    ASSERT_TRUE(hold.has_value());
    EXPECT_TRUE(hold->FileIsSafe());
    // While held the folder can be neither removed nor renamed.
    const std::u16string folder = Fixture(u"plain\\BrinmoorWindowsInstaller");
    EXPECT_FALSE(MoveFileW(Wide(folder), Wide(Fixture(u"plain\\renamed"))));
    EXPECT_TRUE(hold->DeleteChecked());
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(hold->FileIsSafe());  // absent counts as safe: Windows Installer makes it afresh
    EXPECT_TRUE(hold->DeleteChecked());
}

TEST(LogPathHold, EmptyPathMeansNoLog) {
    auto hold = LogPathHold::Acquire(u"", kName);
    ASSERT_TRUE(hold.has_value());
    EXPECT_TRUE(hold->empty());
}

TEST(LogPathHold, Refusals) {
    const char16_t* refused[] = {
        u"linked\\BrinmoorWindowsInstaller\\msi-install.log",      // the folder is a link (a reparse point to Wine)
        u"hard\\BrinmoorWindowsInstaller\\msi-install.log",        // the file has a second link
        u"plain\\BrinmoorWindowsInstaller\\other.log",             // another name
        u"missing\\BrinmoorWindowsInstaller\\msi-install.log",     // no such folder
        u"filefolder\\BrinmoorWindowsInstaller\\msi-install.log",  // the "folder" is a file
    };
    for (const char16_t* relative : refused)
        EXPECT_FALSE(LogPathHold::Acquire(Fixture(relative), kName))
            << std::string(relative, relative + std::char_traits<char16_t>::length(relative));
    EXPECT_FALSE(LogPathHold::Acquire(u"\\\\server\\share\\BrinmoorWindowsInstaller\\msi-install.log", kName));
    // Nothing was deleted through a refused path: the hard link's other name and the link target are intact.
    EXPECT_TRUE(Exists(Fixture(u"hard\\other")));
    EXPECT_TRUE(Exists(Fixture(u"target\\msi-install.log")));
}

TEST(LogPathHold, EventLinesNeverGoThroughALink) {
    const EventTime time{2025, 3, 1, 9, 30, 5, 42};
    EXPECT_FALSE(AppendEventLine(Fixture(u"linked\\BrinmoorWindowsInstaller"), time, u"event=x"));
    EXPECT_FALSE(Exists(Fixture(u"target\\launch-diagnostics.log")));
    // A log file with a second name elsewhere is not appended to.
    EXPECT_FALSE(AppendEventLine(Fixture(u"hard\\BrinmoorWindowsInstaller"), time, u"event=x"));
    EXPECT_TRUE(AppendEventLine(Fixture(u"plain\\BrinmoorWindowsInstaller"), time, u"event=x"));
}

}  // namespace
}  // namespace setup
