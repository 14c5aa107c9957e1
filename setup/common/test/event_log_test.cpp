/*
 * Exercises event-line appending, log folder creation, startup ids and log paths against the real
 * file system. Most tests build a path in the temporary folder that carries the process id, so
 * parallel test processes do not meet, and delete what they made. The last test works on the real
 * installer log folder instead and leaves it in place.
 */
#include "event_log.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "folders.h"
#include "test_paths.h"
#include "wide.h"

namespace setup {
namespace {

// Only builds the path; nothing is created. The name keeps the tests of one process apart.
std::u16string TempFolder(const char16_t* name) { return test::TestTempPath(u"event-log", name); }

// Binary mode keeps "\r\n" as two bytes, so the tests can check line endings. A file that cannot
// be opened reads as an empty string.
std::string ReadAll(const std::u16string& path) {
    std::ifstream in(Wide(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Works from the inside out, because RemoveDirectoryW removes only empty folders: the log file,
// the folder, then its parent, which is the per-test temporary folder. Results are ignored, so
// calling it when nothing exists is fine.
void RemoveTree(const std::u16string& folder) {
    DeleteFileW(Wide(folder + u"\\launch-diagnostics.log"));
    RemoveDirectoryW(Wide(folder));
    RemoveDirectoryW(Wide(folder.substr(0, folder.find_last_of(u'\\'))));
}

TEST(EventLog, LinesAreAppendedWholeAsUtf8WithoutBom) {
    const std::u16string folder = TempFolder(u"lines") + u"\\BrinmoorWindowsInstaller";
    RemoveTree(folder);  // what a run stopped halfway left behind
    const EventTime time{2025, 3, 1, 9, 30, 5, 42};
    ASSERT_TRUE(AppendEventLine(folder, time, u"event=install_started install_dir=\"D:\\中文\""));
    ASSERT_TRUE(AppendEventLine(folder, time, u"event=install_origin_save_failed"));
    // Comparing the whole file from its first byte also shows that no byte order mark was written.
    // The two Chinese characters become three UTF-8 bytes each, and 42 milliseconds are padded to
    // ".042".
    EXPECT_EQ(ReadAll(folder + u"\\launch-diagnostics.log"),
              "2025-03-01T09:30:05.042 event=install_started install_dir=\"D:\\\xE4\xB8\xAD\xE6\x96\x87\"\r\n"
              "2025-03-01T09:30:05.042 event=install_origin_save_failed\r\n");

    // A deleted folder is made again by the next event.
    RemoveTree(folder);
    // Without this check a failed cleanup would let the next append pass without making the folder
    // again.
    ASSERT_EQ(GetFileAttributesW(Wide(folder)), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(AppendEventLine(folder, time, u"event=x"));
    EXPECT_EQ(ReadAll(folder + u"\\launch-diagnostics.log"), "2025-03-01T09:30:05.042 event=x\r\n");
    RemoveTree(folder);
}

TEST(EventLog, LostWhenTheFolderCannotBeMade) {
    const std::u16string blocker = TempFolder(u"blocker");
    HANDLE file = CreateFileW(Wide(blocker), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_FALSE(AppendEventLine(blocker, {2025, 1, 1, 0, 0, 0, 0}, u"event=x"));
    EXPECT_FALSE(AppendEventLine(u"", {2025, 1, 1, 0, 0, 0, 0}, u"event=x"));
    DeleteFileW(Wide(blocker));
}

// A file where the log folder should be is no log folder: nothing can be logged into it.
TEST(EventLog, LogFolderMustBeAFolder) {
    const std::u16string made = TempFolder(u"made") + u"\\BrinmoorWindowsInstaller";
    EXPECT_TRUE(EnsureFolder(made));
    // The second call takes the "already exists" branch, which must still find the directory
    // attribute.
    EXPECT_TRUE(EnsureFolder(made)) << "already there";
    RemoveTree(made);
    const std::u16string blocker = TempFolder(u"file-in-place");
    HANDLE file = CreateFileW(Wide(blocker), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_FALSE(EnsureFolder(blocker));
    EXPECT_FALSE(EnsureFolder(u""));
    DeleteFileW(Wide(blocker));

    // A link to nothing: "already exists", and no attributes to read.
    wchar_t dangling[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"SETUP_DANGLING_LINK", dangling, MAX_PATH), 0u)
        << "the test needs a link whose target is missing (see CMakeLists.txt)";
    EXPECT_FALSE(EnsureFolder(FromWide(dangling)));
}

TEST(EventLog, StartupIdsAreFreshLowerCaseGuids) {
    const std::u16string a = NewStartupId(), b = NewStartupId();
    // 32 hexadecimal digits and 4 hyphens; the first hyphen is at index 8 and the last at 23.
    ASSERT_EQ(a.size(), 36u);
    EXPECT_NE(a, b);
    for (char16_t c : a) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || c == u'-');
    EXPECT_EQ(a[8], u'-');
    EXPECT_EQ(a[23], u'-');
}

TEST(EventLog, PathsLieInTheInstallerLogFolder) {
    const std::u16string folder = InstallerLogFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(EventLogPath(), folder + u"\\launch-diagnostics.log");
    EXPECT_EQ(MsiInstallLogPath(), folder + u"\\msi-install.log");
    EXPECT_TRUE(EnsureLogFolder());
    EXPECT_NE(GetFileAttributesW(Wide(folder)) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
}  // namespace setup
