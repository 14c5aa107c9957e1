// The origin readers and the record writer on real files through Win32 (under Wine the zone stream is a
// sibling file named "<file>:Zone.Identifier").
#include <windows.h>

#include <gtest/gtest.h>

#include "origin_determine.h"
#include "origin_record.h"
#include "origin_test_support.h"
#include "origin_win32.h"
#include "wide.h"

namespace setupwright {
namespace {

using test::kOtherToken;
using test::kToken;

using setup::Wide;

// A fresh folder under the temporary folder, removed with what it holds.
class TempFolder {
public:
    // The process id and a counter go into the name, so folders differ within one run and between
    // test programs running side by side. GetTempPathW returns a path that ends in a backslash, so
    // none is added here.
    TempFolder() {
        wchar_t base[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, base);
        path_ = reinterpret_cast<const char16_t*>(base);
        path_ += u"origin-" + test::WidenAscii(std::to_string(GetCurrentProcessId()) + "-" + std::to_string(next_++));
        CreateDirectoryW(Wide(path_), nullptr);
    }
    // Deletes files one level deep, which is enough because no test creates a subfolder. The
    // pattern also finds "." and "..", on which DeleteFileW simply fails. Handles to files in the
    // folder must be closed by now, or the files and the folder stay behind.
    ~TempFolder() {
        WIN32_FIND_DATAW found;
        const std::u16string pattern = path_ + u"\\*";
        HANDLE find = FindFirstFileW(Wide(pattern), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW(Wide(path_ + u"\\" + reinterpret_cast<const char16_t*>(found.cFileName)));
            } while (FindNextFileW(find, &found));
            // The search handle keeps the folder in use, so it has to be closed before the folder
            // can be removed.
            FindClose(find);
        }
        RemoveDirectoryW(Wide(path_));
    }
    const std::u16string& path() const { return path_; }

private:
    static inline int next_ = 0;
    std::u16string path_;
};

// Replaces earlier content, and closes the handle on return so that the code under test can open
// the file. The assertions need a void function and leave just this helper, so the calling test
// goes on after a failure.
void WriteFile(const std::u16string& path, const std::string& bytes) {
    win32::ScopedHandle file(CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.valid());
    DWORD written = 0;
    // The leading colons pick the Win32 function over this helper of the same name.
    ASSERT_TRUE(::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

std::string ReadFile(const std::u16string& path) {
    win32::ScopedHandle file(
        CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // A marker instead of an empty string, so a missing file is not mistaken for an empty one.
    if (!file.valid()) return "<missing>";
    std::string text(65536, '\0');
    DWORD got = 0;
    ::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    text.resize(got);
    return text;
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

// The real file access with the own path set by the test.
struct FilesAt : Win32OriginFiles {
    std::u16string ownPath;
    // Follows the Win32 convention that a return value equal to the buffer size means the path did
    // not fit. Room for a terminator is required though none is written: with a size of 10, a path
    // of 9 units is copied and returns 9, while one of 10 copies nothing and returns 10.
    uint32_t ModuleFileName(char16_t* buffer, uint32_t size) {
        if (ownPath.size() >= size) return size;
        std::copy(ownPath.begin(), ownPath.end(), buffer);
        return static_cast<uint32_t>(ownPath.size());
    }
};

// The host comes from the build as a string literal, and the address in the stream below uses the
// same one, so the two cannot drift apart.
const std::vector<std::string> kHosts = {ORIGIN_TEST_HOST};

TEST(OriginWin32, ZoneStreamAndNameOfARealFile) {
    TempFolder folder;
    FilesAt files;
    files.ownPath = folder.path() + u"\\" + test::kDisplayPrefix + test::WidenAscii("web--at-" + kToken + ".exe");
    // Two bytes leave no room for a certificate table, so the token in the next check can come
    // only from the name.
    WriteFile(files.ownPath, "MZ");
    EXPECT_EQ(DetermineInstallOrigin(files, kHosts), OriginFoundToken(kToken, "filename")) << "no stream";

    const std::string address = "https://" + std::string(ORIGIN_TEST_HOST) + "/get/x.exe?at=";
    WriteFile(files.ownPath + u":Zone.Identifier", "[ZoneTransfer]\r\nHostUrl=" + address + kToken + "\r\n");
    // Stream and name carry the same token here, and the transport names both sources. With
    // another token in the stream, the next check expects a conflict and neither token is used.
    EXPECT_EQ(DetermineInstallOrigin(files, kHosts), OriginFoundToken(kToken, "ads_and_filename"));
    WriteFile(files.ownPath + u":Zone.Identifier", "[ZoneTransfer]\r\nHostUrl=" + address + kOtherToken + "\r\n");
    EXPECT_EQ(DetermineInstallOrigin(files, kHosts), OriginWithStatus("conflict"));

    // A stream held open without sharing by someone else cannot be read.
    win32::ScopedHandle held(
        CreateFileW(Wide(files.ownPath + u":Zone.Identifier"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());
    EXPECT_EQ(ReadZoneStream(files, files.ownPath, kHosts), OriginWithStatus("read_error"));
    held.reset();

    files.ownPath = folder.path() + u"\\missing\\setup.exe";
    EXPECT_EQ(DetermineInstallOrigin(files, kHosts), OriginWithStatus("read_error")) << "own file missing";
    // To the zone reader a missing folder just means that there is no stream; the full lookup
    // above reports read_error for the same path.
    EXPECT_EQ(ReadZoneStream(files, files.ownPath, kHosts), OriginWithStatus("no_stream")) << "folder missing";
}

TEST(OriginWin32, CertificateTableOfRealFiles) {
    TempFolder folder;
    Win32OriginFiles files;
    test::PeFile pe;
    // Puts the table 64 KiB into the file, so it has to be found through the directory entry and
    // not in a first block of that size.
    pe.tableOffset = 0x10000;
    const std::vector<uint8_t> bytes = pe.Build();
    const std::u16string path = folder.path() + u"\\signed.exe";
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(ReadOwnCertificateTable(files, path), OriginFoundToken(kToken, "certificate"));

    // The table holds 256 bytes and the file ends with it, at 65792. An announced size of 4096
    // would reach to 69632, past the end, which must be an error and not a shorter table.
    pe.announcedSize = 0x1000;
    const std::vector<uint8_t> cut = pe.Build();
    WriteFile(path, std::string(cut.begin(), cut.end()));
    EXPECT_EQ(ReadOwnCertificateTable(files, path), OriginWithStatus("read_error")) << "table past the end";

    // This test program is a real, unsigned PE file.
    wchar_t own[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
    // A readable PE file without a signature gives no_tag, kept apart from the read_error of a
    // file that cannot be opened.
    EXPECT_EQ(ReadOwnCertificateTable(files, reinterpret_cast<const char16_t*>(own)), OriginWithStatus("no_tag"));
    EXPECT_EQ(ReadOwnCertificateTable(files, folder.path() + u"\\none.exe"), OriginWithStatus("read_error"));
}

TEST(OriginWin32, OwnFileOfThisProgram) {
    // Unsigned, no token in its name, no stream.
    EXPECT_EQ(DetermineInstallOrigin(kHosts), OriginWithStatus("no_stream"));
    // An empty host list gives disabled, where the same file with a host gave no_stream.
    EXPECT_EQ(DetermineInstallOrigin({}), OriginWithStatus("disabled"));
}

TEST(OriginWin32, RecordOnRealFiles) {
    TempFolder folder;
    const std::u16string record = folder.path() + u"\\install-origin.json";
    // Repeats the naming scheme with the real process id. If the two drifted apart, the leftover
    // file further down would no longer be in the way of the save.
    const std::u16string temporary = record + u"." + test::WidenAscii(std::to_string(GetCurrentProcessId())) + u".tmp";
    const std::string empty =
        "{\"schema_version\":1,\"product_id\":\"windowsApp\",\"environment\":\"production\",\"origin_token\":\"\","
        "\"origin_read_status\":\"no_stream\",\"origin_transport\":\"\",\"existing_install\":false}";

    // The saves build on each other: the first creates a record without a token, the second adds
    // one, and the third brings another token, which is ignored and still reported as success.
    ASSERT_TRUE(SaveInstallOrigin(folder.path(), OriginWithStatus("no_stream"), false, "windowsApp", "production"));
    EXPECT_EQ(ReadFile(record), empty);

    const OriginResult token = OriginFoundToken(kToken, "filename");
    ASSERT_TRUE(SaveInstallOrigin(folder.path(), token, true, "windowsApp", "production"));
    const std::string withToken = FormatInstallOriginRecord(token, true, "windowsApp", "production");
    EXPECT_EQ(ReadFile(record), withToken);
    EXPECT_TRUE(
        SaveInstallOrigin(folder.path(), OriginFoundToken(kOtherToken, "ads"), false, "windowsApp", "production"));
    EXPECT_EQ(ReadFile(record), withToken) << "a token is never replaced";
    EXPECT_FALSE(Exists(temporary));

    // A leftover temporary file of this process id.
    WriteFile(record, empty);
    // The record is back to one without a token, so the save has a reason to write and runs into
    // this file.
    WriteFile(temporary, "left over");
    EXPECT_FALSE(SaveInstallOrigin(folder.path(), token, false, "windowsApp", "production"));
    EXPECT_EQ(ReadFile(record), empty);
    EXPECT_EQ(ReadFile(temporary), "left over");
    // Removed so that the next save can fail only because of the held record.
    DeleteFileW(Wide(temporary));

    // A record held open by another writer cannot be checked.
    {
        // Opened without sharing, which blocks the save. The block ends the hold before the record
        // is read again; ReadFile would otherwise return its missing marker.
        win32::ScopedHandle held(CreateFileW(Wide(record), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.valid());
        EXPECT_FALSE(SaveInstallOrigin(folder.path(), token, false, "windowsApp", "production"));
    }
    EXPECT_EQ(ReadFile(record), empty);

    const std::u16string missing = folder.path() + u"\\missing";
    EXPECT_FALSE(SaveInstallOrigin(missing, token, false, "windowsApp", "production"));
    // The save must not create the install folder on its own.
    EXPECT_FALSE(Exists(missing));
}

}  // namespace
}  // namespace setupwright
