// The install folder rules over the text: trimming, the typed folder's checks and the picker's two folder rules.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "path_entry.h"

using namespace setup;

namespace {

// The full path of a drive path as Windows forms it: "." and ".." components resolved (never above the
// root), every other component kept as written, separators kept unless a component is dropped.
std::u16string ResolveDots(const std::u16string& path) {
    if (path.size() < 3) return path;
    std::vector<std::u16string> kept;
    bool dropped = false;
    std::size_t at = 3;
    while (at <= path.size()) {
        std::size_t end = path.find_first_of(u"\\/", at);
        if (end == std::u16string::npos) end = path.size();
        const std::u16string part = path.substr(at, end - at);
        if (part == u"." || part == u"..") {
            // With nothing left to remove, .. has no effect, which keeps the path from climbing
            // above the root.
            if (part == u".." && !kept.empty()) kept.pop_back();
            dropped = true;
        } else if (!part.empty() || end < path.size()) {
            // An empty piece in the middle comes from a doubled separator and is kept, so the
            // doubling survives a rebuild; only the empty piece at the very end is left out.
            kept.push_back(part);
        }
        at = end + 1;
    }
    // Without a dot component the text is returned untouched, forward slashes and trailing
    // separators included. The product code under test has to tidy those itself. A rebuilt path
    // has backslashes throughout.
    if (!dropped) return path;
    std::u16string full = path.substr(0, 2) + u"\\";
    for (std::size_t i = 0; i < kept.size(); ++i) full += (i ? u"\\" : u"") + kept[i];
    return full;
}

// A last component that names a device, with or without an extension, gives the device's own path, as
// GetFullPathNameW does: C:\x\lpt1.txt becomes \\.\lpt1.
std::u16string DevicePath(const std::u16string& full) {
    // Without a separator find_last_of gives npos, and adding 1 wraps it to 0, so the whole text
    // counts as the last component.
    const std::size_t start = full.find_last_of(u"\\/") + 1;
    // The name ends at the first dot behind the separator: lpt1.txt gives lpt1. Without a dot the
    // count is huge and substr stops at the end of the text.
    const std::u16string name = full.substr(start, full.find(u'.', start) - start);
    std::u16string upper;
    for (char16_t c : name) upper += (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
    // The length test comes first, which makes reading upper[3] valid. COM and LPT count only with
    // a digit from 1 to 9.
    bool device = upper.size() == 4 && (upper.rfind(u"COM", 0) == 0 || upper.rfind(u"LPT", 0) == 0) &&
                  upper[3] >= u'1' && upper[3] <= u'9';
    // The whole name has to be equal, so console is no device although it begins with CON. `|=`
    // keeps a match already found above.
    for (const char16_t* named : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) device |= upper == named;
    // The device path is built from the name as typed, not from the upper-case copy made for the
    // comparison.
    return device ? u"\\\\.\\" + name : full;
}

// A machine whose local application data folder is C:\Users\u\AppData\Local; full paths of drive paths
// are the paths themselves with "." and ".." resolved and device names mapped, and a path holding "?" has none.
const FolderApi kApi{
    [](int csidl, std::u16string& out) {
        // Every folder number other than the local application data one is answered with
        // C:\Program Files.
        out = csidl == kCsidlLocalAppDataCreate ? u"C:\\Users\\u\\AppData\\Local" : u"C:\\Program Files";
        return true;
    },
    [](const char16_t*, std::u16string&) -> uint32_t { return 0; },
    [](std::u16string&) -> uint32_t { return 0; },
    [](const std::u16string& path, std::u16string& out) -> uint32_t {
        // A result of 0 means failure, as with GetFullPathNameW, and `out` is then left as it was.
        if (path.empty() || path.find(u'?') != std::u16string::npos) return 0;
        out = DevicePath(ResolveDots(path));
        return static_cast<uint32_t>(out.size());
    },
};

std::u16string Repeat(char16_t c, std::size_t n) { return std::u16string(n, c); }

}  // namespace

// Only the two ends are trimmed. The trailing backslash in the first line stays, because
// separators are removed in a later step, and a text of nothing but white space becomes empty.
TEST(PathEntry, TrimUsesTheRuntimeWhiteSpaceSet) {
    EXPECT_EQ(TrimWhitespace(u"  D:\\Games\\  "), u"D:\\Games\\");
    EXPECT_EQ(TrimWhitespace(u"\t\u3000\u00a0\u2000D:\\x\u200a\u2028\u205f\r\n"), u"D:\\x");
    EXPECT_EQ(TrimWhitespace(u" \t "), u"");
    // Not white space for the runtime: next line, zero-width no-break space, zero-width space.
    EXPECT_EQ(TrimWhitespace(u"\u0085D:\\x\ufeff"), u"\u0085D:\\x\ufeff");
    EXPECT_EQ(TrimWhitespace(u"\u200bD:\\x"), u"\u200bD:\\x");
}

TEST(PathEntry, TypedFolderChecks) {
    const std::u16string long227 = u"D:\\" + Repeat(u'a', 224);
    const std::u16string long228 = u"D:\\" + Repeat(u'a', 225);
    struct Case {
        std::u16string text;
        PathFailure failure;
        // Tells whether `folder` is to replace the stored install folder. An incomplete or
        // overlong text leaves the old folder alone, while an unrecognised one is stored as an
        // empty folder; ValidationFailures shows the effect on the record.
        bool stored;
        std::u16string folder;
    } cases[] = {
        {u"D:\\Games\\", PathFailure::None, true, u"D:\\Games"},
        {u"d:/Games//", PathFailure::None, true, u"d:\\Games"},
        {u"D:\\", PathFailure::None, true, u"D:\\BrinmoorWindows"},
        {u"D:/", PathFailure::None, true, u"D:\\BrinmoorWindows"},
        // Drive roots in other spellings become the product folder too, never the root itself.
        {u"C:\\\\", PathFailure::None, true, u"C:\\BrinmoorWindows"},
        {u"D:/\\", PathFailure::None, true, u"D:\\BrinmoorWindows"},
        {u"D:\\.", PathFailure::None, true, u"D:\\BrinmoorWindows"},
        {u"D:\\x\\..\\", PathFailure::None, true, u"D:\\BrinmoorWindows"},
        {u"D:\\x\\.\\y", PathFailure::None, true, u"D:\\x\\y"},
        {u"D:", PathFailure::Incomplete, false, u""},
        {u"", PathFailure::Incomplete, false, u""},
        {u"\\\\server\\share", PathFailure::Incomplete, false, u""},
        {u"Games\\Tallisk", PathFailure::Incomplete, false, u""},
        {u"1:\\x", PathFailure::Incomplete, false, u""},
        {u"D:Games", PathFailure::Incomplete, false, u""},
        // Letters the runtime calls alphabetic but that name no drive.
        {u"\uff24:\\Apps", PathFailure::Incomplete, false, u""},
        {u"\u4e2d:\\x", PathFailure::Incomplete, false, u""},
        {long227, PathFailure::None, true, long227},
        {long228, PathFailure::TooLong, false, u""},
        // Trailing separators count against the limit: they go only after it.
        {u"D:\\" + Repeat(u'a', 200) + Repeat(u'\\', 25), PathFailure::TooLong, false, u""},
        {u"D:\\" + Repeat(u'a', 200) + Repeat(u'\\', 24), PathFailure::None, true, u"D:\\" + Repeat(u'a', 200)},
        {u"D:\\bad?name", PathFailure::Unrecognised, true, u""},
        // A device name as the last component leaves the drive: no folder, as for a path without a full one.
        {u"C:\\Games\\con", PathFailure::Unrecognised, true, u""},
        {u"D:\\aux", PathFailure::Unrecognised, true, u""},
        {u"C:\\x\\lpt1.txt", PathFailure::Unrecognised, true, u""},
        {u"D:\\x\\CONOUT$\\", PathFailure::Unrecognised, true, u""},
        {u"D:\\console", PathFailure::None, true, u"D:\\console"},
    };
    for (const Case& c : cases) {
        // The narrowing keeps only the low byte of each character. It just labels a failing row,
        // so letters outside ASCII may look odd in the message.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        const PathCheck check = CheckInstallPathText(c.text, kApi);
        EXPECT_EQ(check.failure, c.failure);
        EXPECT_EQ(check.stored, c.stored);
        EXPECT_EQ(check.folder, c.folder);
    }
    EXPECT_EQ(PathFailureText(PathFailure::Incomplete), u"请输入完整的本地安装路径。");
    EXPECT_EQ(PathFailureText(PathFailure::TooLong), u"安装路径过长，请选择更短的目录。");
    EXPECT_EQ(PathFailureText(PathFailure::Unrecognised), u"无法识别安装路径，请选择其他目录。");
    // Success maps to an empty text, the same value that a record without a failure message holds.
    EXPECT_EQ(PathFailureText(PathFailure::None), u"");
}

TEST(PathEntry, PickerFolders) {
    struct Case {
        std::u16string folder;
        std::u16string start;
        std::u16string install;
    } cases[] = {
        {u"D:\\Apps\\Tallisk", u"D:\\Apps", u"D:\\Apps\\Tallisk"},
        {u"D:\\Apps\\brinmoorwindows\\", u"D:\\Apps", u"D:\\Apps\\brinmoorwindows"},
        {u"D:\\Tallisk", u"D:\\", u"D:\\Tallisk"},
        {u"D:/TALLISK/", u"D:/", u"D:/TALLISK"},
        {u"D:\\", u"D:\\", u"D:\\Tallisk"},
        {u"D:\\Apps", u"D:\\Apps", u"D:\\Apps\\Tallisk"},
        {u"D:\\Apps\\", u"D:\\Apps", u"D:\\Apps\\Tallisk"},
        {u"D:\\Apps\\Tallisk2", u"D:\\Apps\\Tallisk2", u"D:\\Apps\\Tallisk2\\Tallisk"},
        {u"Tallisk", u"Tallisk", u"Tallisk"},
        {u"Apps", u"Apps", u"Apps\\Tallisk"},
        {u"", u"", u"Tallisk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder.begin(), c.folder.end()));
        EXPECT_EQ(BrowseStartFolder(c.folder), c.start);
        EXPECT_EQ(AppendAppFolder(c.folder), c.install);
    }
}

namespace {

// Ties the validation to the made-up machine of kApi, so the results do not depend on the drives
// or the user of the computer running the tests.
bool Validate(InstallContext& c, std::u16string_view text, bool shortcut = true) {
    return ValidateInstallPathText(c, text, shortcut, kApi);
}

}  // namespace

// A folder at or below the local application data folder is for the current user, any other for
// all users. Letter case does not matter, but whole components do: LocalLow is not inside Local. A
// locked scope stays whatever the folder is.
TEST(PathEntry, ValidationStoresFolderScopeAndShortcut) {
    struct Case {
        std::u16string text;
        bool locked;
        InstallScope before;
        InstallScope after;
    } cases[] = {
        {u"C:\\Users\\u\\AppData\\Local\\Tallisk", false, InstallScope::AllUsers, InstallScope::CurrentUser},
        {u"c:\\users\\U\\appdata\\local", false, InstallScope::AllUsers, InstallScope::CurrentUser},
        {u"C:\\Users\\u\\AppData\\LocalLow\\Tallisk", false, InstallScope::CurrentUser, InstallScope::AllUsers},
        {u"D:\\Tallisk", false, InstallScope::CurrentUser, InstallScope::AllUsers},
        {u"D:\\Tallisk", true, InstallScope::CurrentUser, InstallScope::CurrentUser},
        {u"C:\\Users\\u\\AppData\\Local\\Tallisk", true, InstallScope::AllUsers, InstallScope::AllUsers},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text.begin(), k.text.end()));
        InstallContext c;
        c.scopeLocked = k.locked;
        // The starting scope is the opposite of what the folder calls for. An unlocked row fails
        // if the scope is not written, and a locked one fails if it is.
        c.installScope = k.before;
        c.messageText = u"old failure";
        // The added spaces and the trailing backslash make each row pass through trimming and
        // separator removal; the stored folder must come out exactly as in the table.
        EXPECT_TRUE(Validate(c, u"  " + k.text + u"\\ ", false));
        EXPECT_EQ(c.installDir, k.text);
        EXPECT_EQ(c.installScope, k.after);
        EXPECT_FALSE(c.desktopShortcut);
        EXPECT_EQ(c.messageText, u"");
    }
}

#ifdef _WIN32
// The same folders through the system's own full paths.
TEST(PathEntry, DeviceNamesThroughTheSystemsFullPaths) {
    for (const char16_t* text : {u"C:\\Games\\con", u"D:\\aux", u"C:\\x\\lpt1.txt", u"C:\\x\\Nul.log"}) {
        SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
        // Uses the real system functions in place of kApi, which confirms that the device names
        // imitated by DevicePath are treated the same way, with and without an extension.
        const PathCheck check = CheckInstallPathText(text, SystemFolderApi());
        EXPECT_EQ(check.failure, PathFailure::Unrecognised);
        EXPECT_EQ(check.folder, u"");
    }
    // The counterpart to the names above: a folder that merely starts with con is accepted and
    // stored.
    EXPECT_EQ(CheckInstallPathText(u"C:\\Games\\console", SystemFolderApi()).folder, u"C:\\Games\\console");
}
#endif

// One record goes through all the failures in turn, so the order matters: the last one empties
// installDir, and the checks for D:\Before have to come ahead of it.
TEST(PathEntry, ValidationFailures) {
    InstallContext c;
    c.installDir = u"D:\\Before";
    c.installScope = InstallScope::CurrentUser;
    c.desktopShortcut = true;

    // The full-width and the CJK letter fail as the drive letter, whatever the runtime calls alphabetic.
    for (std::u16string_view text : {u"\uff24:\\Apps", u"\u4e2d:\\x", u"D:"}) {
        // The call asks for no shortcut while the record holds true, so the check below shows that
        // a refused text leaves the choice alone too.
        EXPECT_FALSE(Validate(c, text, false));
        EXPECT_EQ(c.messageText, u"请输入完整的本地安装路径。");
        EXPECT_EQ(c.installDir, u"D:\\Before");
        EXPECT_EQ(c.installScope, InstallScope::CurrentUser);
        EXPECT_TRUE(c.desktopShortcut);
    }
    // Here the text is 228 characters long, one over the limit; the message changes but the folder
    // is kept.
    EXPECT_FALSE(Validate(c, u"D:\\" + Repeat(u'a', 225)));
    EXPECT_EQ(c.messageText, u"安装路径过长，请选择更短的目录。");
    EXPECT_EQ(c.installDir, u"D:\\Before");

    // A folder without a full path replaces the stored one: the summary then shows the default folder.
    EXPECT_FALSE(Validate(c, u"D:\\a?b"));
    EXPECT_EQ(c.messageText, u"无法识别安装路径，请选择其他目录。");
    EXPECT_EQ(c.installDir, u"");
}

TEST(PathEntry, ExistingInstallationKeepsItsFolder) {
    InstallContext c;
    c.existingInstall = true;
    c.scopeLocked = true;
    c.installScope = InstallScope::AllUsers;
    c.installDir = u"E:\\Programs\\BrinmoorWindows";
    // With an existing installation the text is not examined at all: even this one succeeds, and
    // folder and scope stay as they were.
    EXPECT_TRUE(Validate(c, u"not even a path"));
    EXPECT_EQ(c.installDir, u"E:\\Programs\\BrinmoorWindows");
    EXPECT_EQ(c.installScope, InstallScope::AllUsers);
}

// Tracking works on text that may still be half typed. It adjusts the scope for text that starts
// with a drive letter, a colon and a separator, after trimming, and leaves the scope alone
// otherwise or when it is locked.
TEST(PathEntry, TrackingFollowsOnlyDriveFormText) {
    struct Case {
        std::u16string text;
        bool locked;
        InstallScope after;
    } cases[] = {
        {u"D:\\Games", false, InstallScope::AllUsers},
        {u" C:\\Users\\u\\AppData\\Local\\x ", false, InstallScope::CurrentUser},
        {u"\uff24:\\Apps", false, InstallScope::CurrentUser},
        {u"\u4e2d:\\x", false, InstallScope::CurrentUser},
        {u"D:", false, InstallScope::CurrentUser},
        {u"\\\\server\\share", false, InstallScope::CurrentUser},
        {u"D:\\Games", true, InstallScope::CurrentUser},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text.begin(), k.text.end()));
        InstallContext c;
        c.scopeLocked = k.locked;
        c.installDir = u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows";
        c.messageText = u"请输入完整的本地安装路径。";
        TrackInstallFolder(c, k.text, kApi);
        // The old failure text goes away for every row, including those whose text is not a usable
        // path yet.
        EXPECT_EQ(c.messageText, u"");
        EXPECT_EQ(c.installScope, k.after);
        // Tracking never stores the typed folder; that is left to the validation.
        EXPECT_EQ(c.installDir, u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows");
    }
}

TEST(PathEntry, PickedFolderBecomesTheInstallFolder) {
    InstallContext c;
    c.messageText = u"old failure";
    // The picked root gets the product folder appended, and since D: is outside the local
    // application data folder the scope becomes all users.
    ApplyPickedFolder(c, u"D:\\", kApi);
    EXPECT_EQ(c.installDir, u"D:\\Tallisk");
    EXPECT_EQ(c.installScope, InstallScope::AllUsers);
    EXPECT_EQ(c.messageText, u"");

    // The second pick builds on the first: the scope is still all users and now locked, so a
    // folder below the local application data folder is stored without changing it. Its last
    // component is a product name in lower case and is kept as picked.
    c.scopeLocked = true;
    ApplyPickedFolder(c, u"C:\\Users\\u\\AppData\\Local\\Apps\\brinmoorwindows", kApi);
    EXPECT_EQ(c.installDir, u"C:\\Users\\u\\AppData\\Local\\Apps\\brinmoorwindows");
    EXPECT_EQ(c.installScope, InstallScope::AllUsers);
}

TEST(PathEntry, BrowseOpensAtTheParentOfTheProductFolder) {
    struct Case {
        std::u16string installDir;
        InstallScope scope;
        std::optional<std::u16string> picked;
        std::u16string start;
        bool changed;
        std::u16string installDirAfter;
        InstallScope scopeAfter;
    } cases[] = {
        {u"D:\\Apps\\Tallisk", InstallScope::AllUsers, u"E:\\Apps", u"D:\\Apps", true, u"E:\\Apps\\Tallisk",
         InstallScope::AllUsers},
        {u"D:\\Tallisk", InstallScope::AllUsers, u"D:\\", u"D:\\", true, u"D:\\Tallisk", InstallScope::AllUsers},
        {u"D:\\Tallisk", InstallScope::AllUsers, u"C:\\Users\\u\\AppData\\Local\\Programs", u"D:\\", true,
         u"C:\\Users\\u\\AppData\\Local\\Programs\\Tallisk", InstallScope::CurrentUser},
        // Nothing stored yet: the picker starts from the scope's default folder.
        {u"", InstallScope::CurrentUser, u"D:\\Apps\\Tallisk", u"C:\\Users\\u\\AppData\\Local", true,
         u"D:\\Apps\\Tallisk", InstallScope::AllUsers},
        // Cancelled or failed: nothing changes.
        {u"D:\\Apps\\Tallisk", InstallScope::AllUsers, std::nullopt, u"D:\\Apps", false, u"D:\\Apps\\Tallisk",
         InstallScope::AllUsers},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.installDir.begin(), k.installDir.end()));
        InstallContext c;
        c.installDir = k.installDir;
        c.installScope = k.scope;
        c.messageText = u"old failure";
        std::u16string title;
        std::u16string start;
        // Takes the place of the folder dialog. It notes the title and the start folder it was
        // given, so both can be checked after the call, and answers with the row's folder.
        const bool changed = BrowseInstallFolder(c, kApi, [&](std::u16string_view t, const std::u16string& s) {
            title = t;
            start = s;
            return k.picked;
        });
        EXPECT_EQ(title, u"选择安装位置（将自动创建专用文件夹）");
        EXPECT_EQ(start, k.start);
        EXPECT_EQ(changed, k.changed);
        EXPECT_EQ(c.installDir, k.installDirAfter);
        EXPECT_EQ(c.installScope, k.scopeAfter);
        // The old failure text is cleared only by a pick. After a cancelled dialog it must still
        // be there, because the folder it speaks of has not changed.
        EXPECT_EQ(c.messageText, k.changed ? u"" : u"old failure");
    }

    // An existing installation keeps its folder: the picker never opens.
    InstallContext c;
    c.existingInstall = true;
    c.installDir = u"D:\\Apps\\Tallisk";
    bool opened = false;
    EXPECT_FALSE(BrowseInstallFolder(c, kApi, [&](std::u16string_view, const std::u16string&) {
        opened = true;
        // The picker would hand back another folder if it were asked, so an unwanted call shows up
        // in installDir as well as in `opened`.
        return std::optional<std::u16string>(u"E:\\");
    }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(c.installDir, u"D:\\Apps\\Tallisk");
}
