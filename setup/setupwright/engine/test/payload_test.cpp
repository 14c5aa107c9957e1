/*
 * Tests how the package embedded as a resource is written to a fresh temporary folder, how its
 * signature is judged and how it is held against changes until it is used. ExtractPayload fills
 * the two paths in the fixture's context, and RemoveExtractedPayload deletes what they name and
 * clears them. Writes and FakeTrust stand in for system functions; those are plain function
 * pointers without a context argument, so their settings and records are static and must be reset
 * before each use.
 */
#include "payload.h"

#include <windows.h>
#include <wintrust.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "payload_fixtures.h"
#include "product.h"
#include "test_paths.h"
#include "wide.h"

namespace setup {
namespace {

// Binary mode keeps line endings and control bytes as they are, which a comparison of packages
// needs.
std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
std::string ReadAll(const std::u16string& path) { return ReadAll(std::wstring(Wide(path))); }

HMODULE ResourceModule(const wchar_t* name) {
    const std::wstring path = std::wstring(test::kModuleFolder) + L"\\" + name;
    // Loading as a data file maps the resources without running code from the module.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_NE(module, nullptr) << "cannot load the resource module";
    return module;
}

// True for folders as well as files, since both have attributes.
bool Exists(const std::u16string& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

// Writes through the real WriteFile, recording the size of every call; can be told to fail or fall short.
struct Writes {
    static inline std::vector<DWORD> sizes;
    // Zero-based index of the write that fails; -1 lets them all through.
    static inline int failAt = -1;
    static inline bool shortWrite = false;
    static inline bool failFlush = false;
    static void Reset() {
        sizes.clear();
        failAt = -1;
        shortWrite = false;
        failFlush = false;
    }
    static BOOL WINAPI Write(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
        sizes.push_back(size);
        // The size has already been recorded, so the index of this call is the count minus one.
        if (static_cast<int>(sizes.size()) - 1 == failAt) {
            // Half the bytes really are written and the call reports success, so the extraction
            // can notice the loss just by comparing the written count with the size it asked for.
            if (shortWrite) return WriteFile(file, data, size / 2, written, overlapped);
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        return WriteFile(file, data, size, written, overlapped);
    }
    static BOOL WINAPI Flush(HANDLE file) {
        if (failFlush) {
            SetLastError(ERROR_IO_DEVICE);
            return FALSE;
        }
        return FlushFileBuffers(file);
    }
};

class Payload : public ::testing::Test {
protected:
    void SetUp() override { Writes::Reset(); }
    // Runs after a failed assertion too, so a test that stops early leaves no folder behind. With
    // empty paths it does nothing.
    void TearDown() override { RemoveExtractedPayload(context); }
    PayloadPlatform Platform(HMODULE module) const { return PayloadPlatform{module, &Writes::Write, &Writes::Flush}; }
    InstallContext context;
};

TEST_F(Payload, ExtractsTheOwnResourceIntoAFreshFolder) {
    ExtractFailure failure;
    // A name with a slash is not a valid package name, so the file gets the default name, as
    // checked below.
    ASSERT_TRUE(ExtractPayload(u"a/b.msi", context.tempDir, context.payloadPath, &failure));
    const std::u16string prefix = test::TempFolderPath() + u"ZUNTH-Installer-{";
    ASSERT_EQ(context.tempDir.substr(0, prefix.size()), prefix);
    // The prefix already holds the opening brace; what follows is a GUID of 36 characters and the
    // closing brace, 37 in total.
    EXPECT_EQ(context.tempDir.size(), prefix.size() + 37);
    EXPECT_EQ(context.tempDir.back(), u'}');
    EXPECT_EQ(context.payloadPath, context.tempDir + u"\\" + DefaultPackageName());
    EXPECT_EQ(ReadAll(context.payloadPath), ReadAll(std::wstring(test::kSignedPackage)));
    EXPECT_EQ(failure.stage, u"");

    // Copies are needed because the removal clears both fields, and the checks after it still need
    // the old paths.
    const std::u16string folder = context.tempDir, file = context.payloadPath;
    RemoveExtractedPayload(context);
    EXPECT_TRUE(context.tempDir.empty());
    EXPECT_TRUE(context.payloadPath.empty());
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(folder));
    RemoveExtractedPayload(context);  // nothing to do

    // A valid name is kept with its own case, and the failure record may be null.
    ASSERT_TRUE(ExtractPayload(u"Old-Name.MSI", context.tempDir, context.payloadPath, nullptr));
    EXPECT_EQ(context.payloadPath, context.tempDir + u"\\Old-Name.MSI");
}

TEST_F(Payload, WritesInMebibyteCalls) {
    ASSERT_TRUE(ExtractPayload(u"p.msi", context.tempDir, context.payloadPath, nullptr,
                               Platform(ResourceModule(L"payload-one-mebibyte.dll"))));
    // An exact mebibyte takes one call, with no empty write after it.
    EXPECT_EQ(Writes::sizes, (std::vector<DWORD>{1048576}));
    RemoveExtractedPayload(context);
    Writes::sizes.clear();
    ASSERT_TRUE(ExtractPayload(u"p.msi", context.tempDir, context.payloadPath, nullptr,
                               Platform(ResourceModule(L"payload-one-mebibyte-and-one.dll"))));
    // One byte more goes out in a second call of size 1.
    EXPECT_EQ(Writes::sizes, (std::vector<DWORD>{1048576, 1}));
    EXPECT_EQ(ReadAll(context.payloadPath), std::string(1048577, 'P'));
}

// Each row makes one step of the extraction fail and names the stage, error and resource size to
// be reported. The size stays 0 until the resource has been found and measured, and from then on
// is the full resource size, not the bytes written.
TEST_F(Payload, FailureRecords) {
    struct Case {
        const char* name;
        const wchar_t* module;
        int failAt;
        bool shortWrite, failFlush;
        const char16_t* stage;
        uint32_t error, size;
    } cases[] = {
        {"no resource", L"payload-none.dll", -1, false, false, u"find_resource", ERROR_RESOURCE_DATA_NOT_FOUND, 0},
        {"empty resource", L"payload-empty.dll", -1, false, false, u"lock_resource", 0, 0},
        {"failed write", L"payload-one-mebibyte-and-one.dll", 1, false, false, u"write_payload", ERROR_DISK_FULL,
         1048577},
        {"short write", L"payload-one-mebibyte-and-one.dll", 0, true, false, u"write_payload", 0, 1048577},
        {"failed flush", L"payload-one-mebibyte.dll", -1, false, true, u"flush_payload", ERROR_IO_DEVICE, 1048576},
    };
    for (const Case& c : cases) {
        Writes::Reset();
        Writes::failAt = c.failAt;
        Writes::shortWrite = c.shortWrite;
        Writes::failFlush = c.failFlush;
        ExtractFailure failure;
        HMODULE module = ResourceModule(c.module);
        // Clears an error left by earlier calls. The short write expects 0, because WriteFile
        // itself succeeded there.
        SetLastError(0);
        EXPECT_FALSE(ExtractPayload(u"p.msi", context.tempDir, context.payloadPath, &failure, Platform(module)))
            << c.name;
        EXPECT_EQ(failure.stage, c.stage) << c.name;
        // An expected 0 is compared just for the scripted write failures; for the empty resource
        // the error code is left open.
        if (c.error != 0 || c.failAt >= 0) {
            EXPECT_EQ(failure.win32Error, c.error) << c.name;
        }
        EXPECT_EQ(failure.resourceSize, c.size) << c.name;
        // No package is left behind, but the paths stay for the cleanup.
        EXPECT_FALSE(context.payloadPath.empty()) << c.name;
        EXPECT_FALSE(Exists(context.payloadPath)) << c.name;
        EXPECT_TRUE(Exists(context.tempDir)) << c.name;
        // The context is shared by the rows, so the paths have to be removed and cleared before
        // the next extraction.
        RemoveExtractedPayload(context);
        EXPECT_FALSE(Exists(context.tempDir)) << c.name;
        FreeLibrary(module);
    }
}

TEST_F(Payload, MissingTemporaryFolder) {
    wchar_t saved[MAX_PATH] = {};
    GetEnvironmentVariableW(L"TMP", saved, MAX_PATH);
    // TMP is the first variable Windows consults for the temporary folder, so changing it is
    // enough to make the folder's creation fail.
    SetEnvironmentVariableW(L"TMP", L"C:\\no-such-temporary-folder");
    ExtractFailure failure;
    const bool extracted = ExtractPayload(u"p.msi", context.tempDir, context.payloadPath, &failure);
    // Restored before the checks so that later tests see the old environment; a null value deletes
    // the variable if it was not set before.
    SetEnvironmentVariableW(L"TMP", saved[0] ? saved : nullptr);
    EXPECT_FALSE(extracted);
    EXPECT_EQ(failure.stage, u"create_directory");
    EXPECT_EQ(failure.win32Error, static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(failure.resourceSize, 0u);
    // The folder path is reported although it could not be created, while the package path stays
    // empty because the extraction stopped before reaching it.
    EXPECT_EQ(context.tempDir.substr(0, 28), u"C:\\no-such-temporary-folder\\");
    EXPECT_TRUE(context.payloadPath.empty());
}

TEST(VerifyPayloadSignature, RealVerdicts) {
    // Both outputs start with values the first call must change, so one that is left unwritten is
    // noticed.
    uint32_t status = 1;
    bool retry = true;
    EXPECT_TRUE(VerifyPayloadSignature(FromWide(test::kSignedPackage), &status, &retry));
    EXPECT_EQ(status, 0u);
    EXPECT_FALSE(retry);
    EXPECT_FALSE(VerifyPayloadSignature(FromWide(test::kUnsignedPackage), &status, &retry));
    EXPECT_EQ(status, static_cast<uint32_t>(TRUST_E_NOSIGNATURE));
    EXPECT_FALSE(retry);  // no second attempt
    EXPECT_TRUE(VerifyPayloadSignature(FromWide(test::kSignedProgram), &status, &retry));
    EXPECT_FALSE(VerifyPayloadSignature(FromWide(test::kTamperedProgram), &status, &retry));
    // The signature is present but no longer matches the contents, which is a different verdict
    // from having none.
    EXPECT_EQ(status, static_cast<uint32_t>(TRUST_E_BAD_DIGEST));
}

// What the machine cannot give: a chain whose root is missing from the local store.
struct FakeTrust {
    static inline std::vector<LONG> answers;
    static inline std::vector<DWORD> flags, actions;
    // Stands in for WinVerifyTrust. It checks that no window or revocation check is requested,
    // then answers verify calls from the scripted list.
    static LONG WINAPI Verify(HWND window, GUID*, LPVOID data) {
        EXPECT_EQ(window, nullptr);
        auto* trust = static_cast<WINTRUST_DATA*>(data);
        // 80 is the 64-bit size of the structure up to dwUIContext, without the pSignatureSettings
        // field that follows it.
        EXPECT_EQ(trust->cbStruct, 80u);
        EXPECT_EQ(trust->dwUIChoice, static_cast<DWORD>(WTD_UI_NONE));
        EXPECT_EQ(trust->fdwRevocationChecks, static_cast<DWORD>(WTD_REVOKE_NONE));
        actions.push_back(trust->dwStateAction);
        // A close call is recorded but takes no answer, so the script needs one entry per
        // verification.
        if (trust->dwStateAction != WTD_STATEACTION_VERIFY) return 0;
        flags.push_back(trust->dwProvFlags);
        LONG answer = answers.empty() ? 0 : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
    }
};

// The first attempt uses cached data alone. An untrusted root or a broken chain may be cured by
// fetching certificates, so those two errors lead to a second attempt with flags 0, whose verdict
// is final. A missing signature cannot be cured that way and ends after one attempt.
TEST(VerifyPayloadSignature, OnlineRetryAfterAnUntrustedRootOrABrokenChain) {
    const WintrustApi fake{&FakeTrust::Verify};
    struct Case {
        std::vector<LONG> answers;
        bool verified, retried;
        uint32_t status;
        std::vector<DWORD> flags;
    } cases[] = {
        {{CERT_E_UNTRUSTEDROOT, CERT_E_UNTRUSTEDROOT}, false, true, 0x800B0109, {WTD_CACHE_ONLY_URL_RETRIEVAL, 0}},
        {{CERT_E_CHAINING, 0}, true, true, 0, {WTD_CACHE_ONLY_URL_RETRIEVAL, 0}},
        {{TRUST_E_NOSIGNATURE}, false, false, 0x800B0100, {WTD_CACHE_ONLY_URL_RETRIEVAL}},
        {{0}, true, false, 0, {WTD_CACHE_ONLY_URL_RETRIEVAL}},
    };
    for (const Case& c : cases) {
        FakeTrust::answers = c.answers;
        FakeTrust::flags.clear();
        FakeTrust::actions.clear();
        uint32_t status = 7;
        // Starts as the opposite of the expected value, so the check fails unless the function
        // sets it.
        bool retry = !c.retried;
        EXPECT_EQ(VerifyPayloadSignature(u"C:\\p.msi", &status, &retry, nullptr, fake), c.verified);
        EXPECT_EQ(retry, c.retried);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(FakeTrust::flags, c.flags);
        // Every verification releases its state data.
        for (size_t i = 0; i < FakeTrust::actions.size(); ++i) {
            EXPECT_EQ(FakeTrust::actions[i], i % 2 == 0 ? WTD_STATEACTION_VERIFY : WTD_STATEACTION_CLOSE);
        }
        // One verify and one close for each attempt, so a retried case records four actions.
        EXPECT_EQ(FakeTrust::actions.size(), 2 * c.flags.size());
    }
}

TEST_F(Payload, HeldPackageCannotBeChanged) {
    ASSERT_TRUE(ExtractPayload(u"p.msi", context.tempDir, context.payloadPath, nullptr));
    uint32_t status = 1;
    {
        // The hold lives until the end of this block; its release is what lets the file be deleted
        // further down.
        auto hold = HoldAndVerifyPayload(context.payloadPath, &status);
        ASSERT_TRUE(hold.has_value());
        EXPECT_EQ(status, 0u);
        // The writer offers every kind of sharing, so a sharing violation can come just from the
        // handle that the hold keeps open.
        HANDLE writer =
            CreateFileW(Wide(context.payloadPath), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(DeleteFileW(Wide(context.payloadPath)));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // Renaming needs delete access as well, so the hold also stops the package from being
        // moved away and replaced.
        EXPECT_FALSE(MoveFileW(Wide(context.payloadPath), Wide(context.tempDir + u"\\moved.msi")));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // Reading stays possible: Windows Installer opens the package by path.
        HANDLE reader =
            CreateFileW(Wide(context.payloadPath), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        CloseHandle(reader);
    }
    // A package swapped before the hold (here: for another validly signed file) is refused.
    ASSERT_TRUE(DeleteFileW(Wide(context.payloadPath)));
    ASSERT_TRUE(CopyFileW(test::kSignedProgram, Wide(context.payloadPath), TRUE));
    ASSERT_TRUE(VerifyPayloadSignature(context.payloadPath));  // the verdict alone would accept it
    // The hold asks for more than a valid signature: another signed file is turned down and
    // reported as a bad digest.
    EXPECT_FALSE(HoldAndVerifyPayload(context.payloadPath, &status));
    EXPECT_EQ(status, static_cast<uint32_t>(TRUST_E_BAD_DIGEST));
    // One that cannot be opened.
    ASSERT_TRUE(DeleteFileW(Wide(context.payloadPath)));
    EXPECT_FALSE(HoldAndVerifyPayload(context.payloadPath, &status));
    // A failed open is reported through the same status as an HRESULT, so error 2 arrives as
    // 0x80070002.
    EXPECT_EQ(status, static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
}

}  // namespace
}  // namespace setup
