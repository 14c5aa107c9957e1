/*
 * Checks the rules of a package installation without calling Windows Installer: the property line,
 * the sequence of passes, the progress arithmetic, package names and the search for the failed
 * action. InstallRun plays the installer for InstallPackageWithRetry by returning scripted codes
 * and keeping the lines and events it receives. The progress cases carry one context through their
 * steps, because total and current build on the record before. The log cases pass bytes directly,
 * so no file is involved.
 */
#include "msi_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

namespace setup {
namespace {

TEST(BuildMsiCommandLine, WholeLines) {
    // Both scopes send ALLUSERS=2; MSIINSTALLPERUSER decides between them, empty for the whole
    // machine and 1 for the current user.
    EXPECT_EQ(
        BuildMsiCommandLine(InstallScope::AllUsers, u"C:\\Program Files\\BrinmoorWindows", true),
        u"REBOOT=ReallySuppress ALLUSERS=2 MSIINSTALLPERUSER=\"\" INSTALLDIR=\"C:\\Program Files\\BrinmoorWindows\" "
        u"JP_INSTALL_DESKTOP_SHORTCUT=1");
    EXPECT_EQ(BuildMsiCommandLine(InstallScope::CurrentUser, u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows", false),
              u"REBOOT=ReallySuppress ALLUSERS=2 MSIINSTALLPERUSER=1 "
              u"INSTALLDIR=\"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows\" "
              u"JP_INSTALL_DESKTOP_SHORTCUT=0");
    // A quote would end INSTALLDIR and let the folder add properties of its own.
    EXPECT_FALSE(BuildMsiCommandLine(InstallScope::AllUsers, u"C:\\x\" TRANSFORMS=\"\\\\evil\\t.mst", true));
    EXPECT_FALSE(BuildMsiCommandLine(InstallScope::CurrentUser, u"\"", true));
}

// Records the property strings and events of one run; `answers` are the install results in order.
struct InstallRun {
    explicit InstallRun(std::vector<uint32_t> results) : answers(std::move(results)) {}
    std::vector<uint32_t> answers;
    std::vector<std::u16string> calls;
    std::vector<std::u16string> events;
    // Use an InstallRun for one run: the answer index starts again at 0, but calls and events keep
    // growing.
    uint32_t operator()(bool sameVersion, bool writeEvents) {
        size_t next = 0;
        InstallCall install = [&](const std::u16string& line) {
            calls.push_back(line);
            // Past the scripted answers a pass succeeds with 0, so an unexpected extra pass shows
            // up in calls instead of reading beyond the vector.
            return next < answers.size() ? answers[next++] : 0u;
        };
        EventWriter write = [&](std::u16string_view text) { events.emplace_back(text); };
        return InstallPackageWithRetry(install, write, u"P", sameVersion, writeEvents);
    }
};

TEST(InstallPackageWithRetry, Sequences) {
    InstallRun plain({0});
    EXPECT_EQ(plain(false, true), 0u);
    EXPECT_EQ(plain.calls, (std::vector<std::u16string>{u"P"}));
    EXPECT_TRUE(plain.events.empty());

    // 1638 on the plain line means another version of the product is installed. That switches to
    // the repair: the ADDLOCAL pass returns 0, the REINSTALL pass returns 3010, and this last code
    // is the result.
    InstallRun otherVersion({1638, 0, 3010});
    EXPECT_EQ(otherVersion(false, true), 3010u);
    EXPECT_EQ(otherVersion.calls, (std::vector<std::u16string>{u"P", u"P ADDLOCAL=ALL REINSTALLMODE=amus",
                                                               u"P REINSTALL=ALL REINSTALLMODE=amus"}));
    EXPECT_EQ(otherVersion.events, (std::vector<std::u16string>{u"event=same_version_reinstall_retry msi_result=1638",
                                                                u"event=same_version_force_repair_second_pass"}));

    InstallRun quiet({1638, 0, 0});  // the elevated instance writes no events, the passes are the same
    EXPECT_EQ(quiet(false, false), 0u);
    EXPECT_EQ(quiet.calls.size(), 3u);
    EXPECT_TRUE(quiet.events.empty());

    InstallRun restartFirst({3010});  // a first pass that wants a restart gets no second pass
    EXPECT_EQ(restartFirst(true, true), 3010u);
    EXPECT_EQ(restartFirst.calls, (std::vector<std::u16string>{u"P ADDLOCAL=ALL REINSTALLMODE=amus"}));
    EXPECT_TRUE(restartFirst.events.empty());

    // A failed first pass ends the repair, and its code comes back unchanged.
    InstallRun failedFirst({1603});
    EXPECT_EQ(failedFirst(true, true), 1603u);
    EXPECT_EQ(failedFirst.calls.size(), 1u);

    // A failure in the second pass is the result even though the first pass succeeded.
    InstallRun repaired({0, 1603});
    EXPECT_EQ(repaired(true, false), 1603u);
    EXPECT_EQ(repaired.calls.size(), 2u);
}

// The first field picks the kind of record. Kind 0 resets: the magnitude of the second field
// becomes the total, and a third field of 1 starts current at the total and counts down. Kind 2
// moves current in that direction, and kind 3 adds to the total. The total is held at 1 or more,
// so 10 with -50 added becomes 1 and the division has no zero to meet.
TEST(ApplyProgressRecord, Arithmetic) {
    struct Step {
        int32_t f1, f2, f3;
        // The percentage runs from 12 to 95, as 12 + 83 * current / total rounded down: 100 of 200
        // gives 53. Current itself may leave the range, but the posted value is clamped, so 50 of
        // 10 posts 95 and -30 of 10 posts 12. With 350000000 the product with 83 no longer fits 32
        // bits, so it needs a wider type.
        int32_t posted;
        // Both values saturate instead of wrapping. A total of INT_MIN becomes INT_MAX, and
        // subtracting INT_MIN while counting down from 100 leaves current at INT_MAX.
        int32_t total, current;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"reset to no ticks", {{0, 0, 0, 12, 1, 0}, {2, 1, 0, 95, 1, 1}}},
        {"counting down", {{0, 200, 1, 95, 200, 200}, {2, 100, 0, 53, 200, 100}, {2, 100, 0, 12, 200, 0}}},
        {"beyond the total and below zero", {{0, -10, 0, 12, 10, 0}, {2, 50, 0, 95, 10, 50}, {2, -80, 0, 12, 10, -30}}},
        {"hundreds of millions", {{0, 700000000, 0, 12, 700000000, 0}, {2, 350000000, 0, 53, 700000000, 350000000}}},
        {"other kinds post too", {{1, 5, 5, 12, 1, 0}, {3, 9, 0, 12, 10, 0}, {3, -50, 0, 12, 1, 0}}},
        // Missing fields read as MSI_NULL_INTEGER (-2^31): its magnitude and the sums do not fit an int32.
        {"null total",
         {{0, INT_MIN, 0, 12, INT_MAX, 0},
          {2, INT_MAX, 0, 95, INT_MAX, INT_MAX},
          {2, INT_MAX, 0, 95, INT_MAX, INT_MAX}}},
        {"null report", {{0, 100, 1, 95, 100, 100}, {2, INT_MIN, 0, 95, 100, INT_MAX}}},
        {"null added", {{0, INT_MAX, 0, 12, INT_MAX, 0}, {3, INT_MAX, 0, 12, INT_MAX, 0}, {3, INT_MIN, 0, 12, 1, 0}}},
        {"low saturation", {{0, 10, 0, 12, 10, 0}, {2, INT_MIN, 0, 12, 10, INT_MIN}, {2, INT_MIN, 0, 12, 10, INT_MIN}}},
    };
    for (const Case& c : cases) {
        // A fresh context for each case, shared by its steps, keeps one case's total and direction
        // out of the next.
        InstallContext context;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(ApplyProgressRecord(context, s.f1, s.f2, s.f3), s.posted) << c.name << " step " << i;
            EXPECT_EQ(context.progressTotal, s.total) << c.name << " step " << i;
            EXPECT_EQ(context.progressCurrent, s.current) << c.name << " step " << i;
        }
    }
}

TEST(IsValidPackageName, Rule) {
    // The extension matches in either case, and the stem may hold characters outside ASCII.
    for (const char16_t* name : {u"a.msi", u"A.MSI", u"Tallisk-0.1.94.msi", u"x.MsI", u"中.msi"}) {
        EXPECT_TRUE(IsValidPackageName(name)) << std::u16string(name).size();
    }
    // Refused are a bare extension, path separators, which could lead out of the target folder,
    // and an extension that is shorter, longer or spelled with a full-width letter.
    for (const char16_t* name : {u".msi", u"", u"a\\b.msi", u"a/b.msi", u"abcd.ms", u"a.msix", u"a.ｍsi"}) {
        EXPECT_FALSE(IsValidPackageName(name)) << std::u16string(name).size();
    }
}

// Valid for ASCII input alone, where the high byte is zero. No byte order mark is written, so the
// parser has to recognise UTF-16 from the bytes themselves.
std::string Utf16Bytes(std::string_view ascii) {
    std::string bytes;
    for (char c : ascii) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

// A name lies between a colon and the dot before "Return value 3" on the same line. It has 1 to 72
// letters, digits or underscores. INSTALL is passed over because it names the whole run and not
// the step that failed, and the first acceptable line wins. In UTF-16 an odd byte at the end is
// ignored, and a unit outside ASCII spoils the name.
TEST(FailedActionFromLog, Lines) {
    struct Case {
        const char* name;
        std::string log;
        std::u16string action;
    } cases[] = {
        {"the example", "Action ended 10:15:20: InstallFiles. Return value 3.\r\n", u"InstallFiles"},
        {"INSTALL only",
         "Action ended 10:15:20: INSTALL. Return value 3.\r\nAction ended 10:15:21: INSTALL. Return value 3.\n", u""},
        {"INSTALL then a real one",
         "Action ended 1:2:3: INSTALL. Return value 3.\nAction ended 1:2:4: WriteRegistryValues. Return value 3.\n",
         u"WriteRegistryValues"},
        {"first acceptable wins", "x: First_1. Return value 3.\nx: Second. Return value 3.\n", u"First_1"},
        {"72 units", "x: " + std::string(72, 'A') + ". Return value 3.", std::u16string(72, u'A')},
        {"73 units", "x: " + std::string(73, 'A') + ". Return value 3.", u""},
        {"colon only before the line", "x: \nAction. Return value 3.", u""},
        {"no dot", "x: Action Return value 3.", u""},
        {"empty candidate", "x: . Return value 3.", u""},
        {"other characters", "x: Install Files. Return value 3.", u""},
        {"success", "x: InstallFiles. Return value 1.", u""},
        {"nothing", "", u""},
        {"utf-16", Utf16Bytes("Action ended 10:15:20: InstallFiles. Return value 3.\r\n"), u"InstallFiles"},
        {"utf-16 odd byte", Utf16Bytes("x: CostFinalize. Return value 3.") + "Z", u"CostFinalize"},
        {"utf-16 wide units", Utf16Bytes("x: ") + "\x2D\x4E" + Utf16Bytes(". Return value 3."), u""},
    };
    for (const Case& c : cases) EXPECT_EQ(FailedActionFromLogBytes(c.log), c.action) << c.name;
}

TEST(FailedActionFromLog, LinearOnALongLogOfRejectedLines) {
    // Every line has a colon but no ". ": a search back for the dot from each marker would be quadratic.
    std::string log;
    // The line is 33 bytes long, so about 63550 rejected markers fit into the 2 MiB.
    const std::string line = "MSI (s) (1C:20): Return value 3.\n";
    while (log.size() + line.size() <= 2 * 1024 * 1024) log += line;
    // The one acceptable line stands last, so finding it proves that the scan went through the
    // whole log.
    log += "x: LastAction. Return value 3.";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailedActionFromLogBytes(log), u"LastAction");
    // The limit is generous so that a slow machine passes; it is there to catch quadratic growth,
    // not to measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace setup
