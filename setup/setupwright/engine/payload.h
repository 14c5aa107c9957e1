// The package the installer carries (resource 101, RT_RCDATA, in its own module): written to a fresh
// temporary folder before every installation, held so that nobody can change it, and checked for a valid
// Authenticode signature. The module, the writes and WinVerifyTrust are seams for the tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "install_context.h"
#include "win32/owners.h"

namespace setup {

constexpr WORD kPayloadResourceId = 101;

// What ExtractPayload fills on failure: the stage word, the Win32 error (or HRESULT) and the resource size
// (0 while not yet known).
struct ExtractFailure {
    std::u16string stage;
    uint32_t win32Error = 0;
    uint32_t resourceSize = 0;
};

struct PayloadPlatform {
    HMODULE module;  // the module that carries resource 101; null: the program itself
    BOOL(WINAPI* writeFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* flushFileBuffers)(HANDLE);
};
const PayloadPlatform& SystemPayloadPlatform();

// Writes the package to "<temp>ZUNTH-Installer-<GUID>\<name>" (the default package name when `packageName`
// is not a valid one) in calls of at most 1 MiB and flushes it once. tempDir and payloadPath are stored as
// soon as they are known. A failed write or flush leaves no partial file.
bool ExtractPayload(const std::u16string& packageName, std::u16string& tempDir, std::u16string& payloadPath,
                    ExtractFailure* failure, const PayloadPlatform& platform = SystemPayloadPlatform());

// Deletes the previous run's package and then its folder; both paths become empty.
void RemoveExtractedPayload(InstallContext& context);

// The extracted package, open for reading with write and delete sharing denied: while it is held nobody can
// write, delete or rename it, so what Windows Installer opens by path is what was verified.
class PayloadHold {
public:
    explicit PayloadHold(win32::ScopedHandle file) : file_(std::move(file)) {}
    HANDLE handle() const { return file_.get(); }

private:
    win32::ScopedHandle file_;
};

// Opens the extracted package for holding and compares it, in 1 MiB chunks, with the resource. nullopt when
// it cannot be opened (`error`: the Win32 error) or differs from the resource (`error`: ERROR_FILE_INVALID).
std::optional<PayloadHold> HoldExtractedPayload(const std::u16string& payloadPath, uint32_t* error = nullptr,
                                                const PayloadPlatform& platform = SystemPayloadPlatform());

struct WintrustApi {
    LONG(WINAPI* VerifyTrust)(HWND, GUID*, LPVOID);
};
// wintrust.dll from the system folder, loaded once; when missing, every verification answers
// TRUST_E_PROVIDER_UNKNOWN.
const WintrustApi& SystemWintrustApi();

// WinVerifyTrust of the file (through `file` when given, else by path) with the generic verify action, no UI,
// no revocation checks and cached URL retrieval only; once more with network retrieval allowed after an
// untrusted root or a broken chain. True exactly when the final result is 0.
bool VerifyPayloadSignature(const std::u16string& path, uint32_t* status = nullptr, bool* onlineRetry = nullptr,
                            HANDLE file = nullptr, const WintrustApi& wintrust = SystemWintrustApi());

// Holds the extracted package and verifies it through the held handle. A package that cannot be held gives
// the status HRESULT_FROM_WIN32 of the error, one that no longer equals the resource TRUST_E_BAD_DIGEST.
std::optional<PayloadHold> HoldAndVerifyPayload(const std::u16string& payloadPath, uint32_t* status = nullptr,
                                                bool* onlineRetry = nullptr,
                                                const PayloadPlatform& platform = SystemPayloadPlatform(),
                                                const WintrustApi& wintrust = SystemWintrustApi());

}  // namespace setup
