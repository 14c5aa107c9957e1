/*
 * Tests how the default folders, log paths and installation scope are worked out, without touching
 * the real machine. A test fills the global machine with shell folders, variables and a temporary
 * folder, and the functions under test see it through kApi. The fixture empties the machine before
 * each test, so whatever a test does not set counts as missing. The fallback tests then take
 * sources away or spoil them one by one and check which source is used next.
 */
#include "folders.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace setup {
namespace {

// The platform as a test sets it up: shell folders, environment, temporary folder; full paths resolve
// relative paths against C:\cwd and give the needed size (with terminator) when 260 units do not hold them.
struct Machine {
    // An empty optional makes the lookup fail, which differs from a lookup that succeeds with an
    // empty text.
    std::optional<std::u16string> programFiles, localAppData;
    std::map<std::u16string, std::u16string> environment;
    std::optional<std::u16string> temp;
};
Machine machine;

uint32_t Answer(const std::u16string& value, std::u16string& out) {
    // The limit of 260 includes the terminator. A value of 259 units is copied and returns 259;
    // one of 260 leaves the output empty and returns 261, so a caller can tell the two apart by
    // comparing the result with 260.
    if (value.size() >= 260) {
        out.clear();
        return static_cast<uint32_t>(value.size() + 1);
    }
    out = value;
    return static_cast<uint32_t>(value.size());
}

const FolderApi kApi{
    [](int csidl, std::u16string& out) {
        // Any other folder number is answered with the local application data folder.
        const auto& folder = csidl == kCsidlProgramFilesCreate ? machine.programFiles : machine.localAppData;
        if (!folder) return false;
        out = *folder;
        return true;
    },
    [](const char16_t* name, std::u16string& out) -> uint32_t {
        auto it = machine.environment.find(name);
        if (it == machine.environment.end()) return 0;
        return Answer(it->second, out);
    },
    [](std::u16string& out) -> uint32_t { return machine.temp ? Answer(*machine.temp, out) : 0; },
    [](const std::u16string& path, std::u16string& out) -> uint32_t {
        if (path.empty()) return 0;
        // A path with a colon in second place comes back unchanged and any other is put below
        // C:\cwd. Slashes and trailing backslashes are left alone here, so the clean-up that the
        // tests expect has to come from NormalisePath itself.
        return Answer(path.size() >= 2 && path[1] == u':' ? path : u"C:\\cwd\\" + path, out);
    },
};

class Folders : public ::testing::Test {
protected:
    // The machine is global, so without this reset the settings of one test would reach the next.
    void SetUp() override { machine = Machine{}; }
};

// The order is the shell folder, then the ProgramFiles variable, then the fixed "C:\Program
// Files".
TEST_F(Folders, ProgramFilesFallbacks) {
    machine.programFiles = u"C:\\Program Files";
    EXPECT_EQ(AllUsersDefaultDir(kApi), u"C:\\Program Files\\BrinmoorWindows");
    machine.programFiles.reset();
    machine.environment[u"ProgramFiles"] = u"D:\\Programs";
    EXPECT_EQ(AllUsersDefaultDir(kApi), u"D:\\Programs\\BrinmoorWindows");
    // 260 units do not fit, so the variable is treated as if it were not set.
    machine.environment[u"ProgramFiles"] = std::u16string(260, u'x');
    EXPECT_EQ(ProgramFilesFolder(kApi), u"C:\\Program Files");
    machine.environment.clear();
    EXPECT_EQ(DefaultInstallDir(kApi, InstallScope::AllUsers), u"C:\\Program Files\\BrinmoorWindows");
}

// The order is the shell folder, LOCALAPPDATA, USERPROFILE with "\AppData\Local" added, and last
// the temporary folder. A source that is not in drive form is passed over like a missing one.
TEST_F(Folders, LocalAppDataFallbacks) {
    machine.localAppData = u"\\\\server\\profiles\\u";  // refused: not in drive form
    machine.environment[u"LOCALAPPDATA"] = u"relative\\dir";
    machine.environment[u"USERPROFILE"] = u"C:\\Users\\u";
    // The server path and the relative path are both refused, which leaves the user profile.
    EXPECT_EQ(LocalAppDataFolder(kApi), u"C:\\Users\\u\\AppData\\Local");
    machine.environment[u"LOCALAPPDATA"] = u"E:\\Local";
    EXPECT_EQ(LocalAppDataFolder(kApi), u"E:\\Local");
    machine.localAppData = u"C:\\Users\\u\\AppData\\Local";
    EXPECT_EQ(PerUserDefaultDir(kApi), u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows");

    machine = Machine{};
    machine.environment[u"USERPROFILE"] = u"Ｃ:\\Users\\u";  // a letter to the Windows runtime, but no drive
    machine.temp = u"C:\\Temp\\";
    // The temporary folder is used without its trailing backslash, so the paths built on it below
    // have no doubled one.
    EXPECT_EQ(LocalAppDataFolder(kApi), u"C:\\Temp");
    EXPECT_EQ(PerUserDefaultDir(kApi), u"C:\\Temp\\BrinmoorWindows");
    EXPECT_EQ(InstallerLogFolder(kApi), u"C:\\Temp\\BrinmoorWindowsInstaller");
    EXPECT_EQ(InstallerLogPath(kApi, u"msi-install.log"), u"C:\\Temp\\BrinmoorWindowsInstaller\\msi-install.log");

    // With the last source refused too, the folder is empty, and the paths built on it must be
    // empty as well rather than start at a bare "\".
    machine.temp = u"\\\\server\\tmp\\";
    EXPECT_EQ(LocalAppDataFolder(kApi), u"");
    EXPECT_EQ(PerUserDefaultDir(kApi), u"");
    EXPECT_EQ(InstallerLogFolder(kApi), u"");
    EXPECT_EQ(InstallerLogPath(kApi, u"msi-install.log"), u"");
    // Without a local application data folder no path can lie inside it, so the scope falls to all
    // users.
    EXPECT_EQ(ScopeFromPath(kApi, u"C:\\Temp\\BrinmoorWindows"), InstallScope::AllUsers);
}

TEST_F(Folders, DrivePathVariable) {
    machine.environment[u"A"] = u"D:\\Apps";
    machine.environment[u"B"] = u"中:\\x";
    machine.environment[u"C"] = u"C:" + std::u16string(258, u'x');    // 260 units: does not fit
    machine.environment[u"D"] = u"C:\\" + std::u16string(256, u'x');  // 259 units: fits
    EXPECT_EQ(ReadDrivePathVariable(kApi, u"A"), u"D:\\Apps");
    EXPECT_EQ(ReadDrivePathVariable(kApi, u"B"), u"");
    EXPECT_EQ(ReadDrivePathVariable(kApi, u"C"), u"");
    EXPECT_EQ(ReadDrivePathVariable(kApi, u"D").size(), 259u);
    EXPECT_EQ(ReadDrivePathVariable(kApi, u"missing"), u"");
}

TEST_F(Folders, NormaliseAndCompare) {
    EXPECT_EQ(NormalisePath(kApi, u"C:/Apps/BrinmoorWindows/"), u"C:\\Apps\\BrinmoorWindows");
    // A drive root keeps its backslash, because "C:" alone means the current folder of that drive.
    EXPECT_EQ(NormalisePath(kApi, u"C:\\"), u"C:\\");
    EXPECT_EQ(NormalisePath(kApi, u"D:\\\\\\"), u"D:\\");
    EXPECT_EQ(NormalisePath(kApi, u""), u"");
    EXPECT_EQ(NormalisePath(kApi, u"C:\\" + std::u16string(257, u'x')), u"");  // 260 units
    EXPECT_TRUE(SamePath(kApi, u"C:\\Program Files\\BrinmoorWindows\\", u"c:\\program files\\BrinmoorWindows"));
    EXPECT_FALSE(SamePath(kApi, u"", u""));  // a path that cannot be formed equals nothing
    EXPECT_FALSE(SamePath(kApi, u"", u"C:\\x"));
    EXPECT_FALSE(SamePath(kApi, u"C:\\x", u""));
    // Case is ignored for ASCII letters, as in the comparison above, but Ä and ä stay different.
    EXPECT_FALSE(SamePath(kApi, u"C:\\Äpps", u"C:\\äpps"));
}

// The root itself counts as inside. A longer name that merely begins with the root's text does
// not: "LocalLow" is not in "Local", as no separator follows the shared part. A root such as "D:\"
// already ends in its separator, and an empty path or root gives false.
TEST_F(Folders, Inside) {
    struct Case {
        const char16_t* path;
        const char16_t* root;
        bool inside;
    } cases[] = {
        {u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows", u"C:\\Users\\u\\AppData\\Local", true},
        {u"c:\\users\\U\\appdata\\local\\brinmoorwindows", u"C:\\Users\\u\\AppData\\Local", true},
        {u"C:\\Users\\u\\AppData\\LocalLow", u"C:\\Users\\u\\AppData\\Local", false},
        {u"C:\\Users\\u\\AppData\\Local", u"C:\\Users\\u\\AppData\\Local\\", true},
        {u"D:\\Apps", u"D:\\", true},
        {u"C:\\AppsX", u"C:\\Apps", false},
        {u"C:\\Apps", u"", false},
        {u"", u"C:\\", false},
        {u"C:\\", u"C:\\Apps", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathInside(kApi, c.path, c.root), c.inside) << std::u16string(c.path).size();
}

TEST_F(Folders, ScopeFromPath) {
    machine.localAppData = u"C:\\Users\\u\\AppData\\Local";
    // A path inside the local application data folder means the current user; the other two lie
    // outside it, and a different drive makes no difference.
    EXPECT_EQ(ScopeFromPath(kApi, PerUserDefaultDir(kApi)), InstallScope::CurrentUser);
    EXPECT_EQ(ScopeFromPath(kApi, u"C:\\Program Files\\BrinmoorWindows"), InstallScope::AllUsers);
    EXPECT_EQ(ScopeFromPath(kApi, u"D:\\Tools\\BrinmoorWindows"), InstallScope::AllUsers);
    EXPECT_EQ(DefaultInstallDir(kApi, InstallScope::CurrentUser), u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows");
}

}  // namespace
}  // namespace setup
