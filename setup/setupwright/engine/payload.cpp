#include "payload.h"

#include "folders.h"

#include <objbase.h>
#include <softpub.h>
#include <wintrust.h>

#include <cstring>
#include <string>

#include "msi_rules.h"
#include "product.h"
#include "system_library.h"
#include "wide.h"

namespace setup {
namespace {

constexpr DWORD kChunk = 1024 * 1024;

bool Fail(ExtractFailure* failure, const char16_t* stage, uint32_t error, uint32_t size) {
    if (failure) {
        failure->stage = stage;
        failure->win32Error = error;
        failure->resourceSize = size;
    }
    return false;
}

HMODULE ResourceModule(const PayloadPlatform& platform) {
    return platform.module ? platform.module : GetModuleHandleW(nullptr);
}

// The resource's bytes, or null with the size known so far.
const BYTE* LockPayload(const PayloadPlatform& platform, DWORD& size, ExtractFailure* failure) {
    size = 0;
    HMODULE module = ResourceModule(platform);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(kPayloadResourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return Fail(failure, u"find_resource", GetLastError(), 0), nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return Fail(failure, u"load_resource", GetLastError(), 0), nullptr;
    size = SizeofResource(module, found);
    const BYTE* data = static_cast<const BYTE*>(LockResource(loaded));
    if (!data || size == 0) return Fail(failure, u"lock_resource", GetLastError(), size), nullptr;
    return data;
}

const PayloadPlatform kSystemPayloadPlatform{nullptr, &WriteFile, &FlushFileBuffers};

LONG WINAPI MissingVerifyTrust(HWND, GUID*, LPVOID) { return TRUST_E_PROVIDER_UNKNOWN; }

WintrustApi LoadWintrust() {
    // Kept loaded for the life of the process.
    auto verify = ProcAddress<decltype(WintrustApi::VerifyTrust)>(LoadSystemLibrary(L"wintrust.dll"), "WinVerifyTrust");
    return WintrustApi{verify ? verify : &MissingVerifyTrust};
}

LONG VerifyOnce(const WintrustApi& wintrust, const std::wstring& path, HANDLE file, DWORD providerFlags) {
    WINTRUST_FILE_INFO info{};
    info.cbStruct = sizeof(info);
    info.pcwszFilePath = path.c_str();
    info.hFile = file;
    WINTRUST_DATA data{};
    // The form without signature settings: the fields up to and including dwUIContext.
    data.cbStruct = offsetof(WINTRUST_DATA, dwUIContext) + sizeof(data.dwUIContext);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &info;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = providerFlags;
    data.dwUIContext = 0;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = wintrust.VerifyTrust(nullptr, &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    wintrust.VerifyTrust(nullptr, &action, &data);
    return result;
}

}  // namespace

const PayloadPlatform& SystemPayloadPlatform() { return kSystemPayloadPlatform; }

bool ExtractPayload(const std::u16string& packageName, std::u16string& tempDir, std::u16string& payloadPath,
                    ExtractFailure* failure, const PayloadPlatform& platform) {
    const std::u16string temp = SystemTempFolder();
    if (temp.empty()) return Fail(failure, u"temp_path", GetLastError(), 0);
    GUID guid;
    const HRESULT created = CoCreateGuid(&guid);
    if (FAILED(created)) return Fail(failure, u"create_guid", static_cast<uint32_t>(created), 0);
    wchar_t guidText[64] = {};
    if (StringFromGUID2(guid, guidText, 64) == 0) return Fail(failure, u"format_guid", ERROR_INVALID_DATA, 0);
    tempDir = temp + u"ZUNTH-Installer-" + FromWide(guidText);
    if (!CreateDirectoryW(Wide(tempDir), nullptr)) return Fail(failure, u"create_directory", GetLastError(), 0);
    payloadPath = tempDir + u"\\" + (IsValidPackageName(packageName) ? packageName : DefaultPackageName());

    DWORD size = 0;
    const BYTE* data = LockPayload(platform, size, failure);
    if (!data) return false;
    // CREATE_NEW: an existing file is never overwritten.
    win32::ScopedHandle file(
        CreateFileW(Wide(payloadPath), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return Fail(failure, u"create_payload", GetLastError(), size);
    const char16_t* failedStage = nullptr;
    // Straight from the mapped resource, without a copy: the package is several hundred megabytes.
    for (DWORD done = 0; done < size && !failedStage;) {
        const DWORD chunk = size - done < kChunk ? size - done : kChunk;
        DWORD written = 0;
        SetLastError(ERROR_SUCCESS);
        if (!platform.writeFile(file.get(), data + done, chunk, &written, nullptr) || written != chunk) {
            failedStage = u"write_payload";
        }
        done += written;
    }
    if (!failedStage && !platform.flushFileBuffers(file.get())) failedStage = u"flush_payload";
    if (failedStage) {
        const DWORD error = GetLastError();
        file.reset();
        DeleteFileW(Wide(payloadPath));
        return Fail(failure, failedStage, error, size);
    }
    return true;
}

void RemoveExtractedPayload(InstallContext& context) {
    if (!context.payloadPath.empty()) {
        DeleteFileW(Wide(context.payloadPath));
        context.payloadPath.clear();
    }
    if (!context.tempDir.empty()) {
        RemoveDirectoryW(Wide(context.tempDir));
        context.tempDir.clear();
    }
}

std::optional<PayloadHold> HoldExtractedPayload(const std::u16string& payloadPath, uint32_t* error,
                                                const PayloadPlatform& platform) {
    auto refuse = [error](uint32_t code) -> std::optional<PayloadHold> {
        if (error) *error = code;
        return std::nullopt;
    };
    // Read sharing only: writes, deletes and renames by anyone fail with a sharing violation while held.
    win32::ScopedHandle file(CreateFileW(Wide(payloadPath), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return refuse(GetLastError());
    DWORD size = 0;
    const BYTE* data = LockPayload(platform, size, nullptr);
    LARGE_INTEGER fileSize;
    if (!data || !GetFileSizeEx(file.get(), &fileSize) || fileSize.QuadPart != size) return refuse(ERROR_FILE_INVALID);
    std::string chunk(kChunk, '\0');
    for (DWORD done = 0; done < size;) {
        const DWORD want = size - done < kChunk ? size - done : kChunk;
        DWORD read = 0;
        if (!ReadFile(file.get(), chunk.data(), want, &read, nullptr) || read != want ||
            std::memcmp(chunk.data(), data + done, want) != 0) {
            return refuse(ERROR_FILE_INVALID);
        }
        done += want;
    }
    // WinVerifyTrust reads through the handle from where it stands.
    LARGE_INTEGER start{};
    SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN);
    return PayloadHold(std::move(file));
}

const WintrustApi& SystemWintrustApi() {
    static const WintrustApi api = LoadWintrust();
    return api;
}

bool VerifyPayloadSignature(const std::u16string& path, uint32_t* status, bool* onlineRetry, HANDLE file,
                            const WintrustApi& wintrust) {
    if (onlineRetry) *onlineRetry = false;
    const std::wstring widePath(Wide(path));
    LONG result = VerifyOnce(wintrust, widePath, file, WTD_CACHE_ONLY_URL_RETRIEVAL);
    if (result == CERT_E_UNTRUSTEDROOT || result == CERT_E_CHAINING) {
        if (onlineRetry) *onlineRetry = true;
        if (file) {
            LARGE_INTEGER start{};
            SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
        }
        result = VerifyOnce(wintrust, widePath, file, 0);
    }
    if (status) *status = static_cast<uint32_t>(result);
    return result == 0;
}

std::optional<PayloadHold> HoldAndVerifyPayload(const std::u16string& payloadPath, uint32_t* status, bool* onlineRetry,
                                                const PayloadPlatform& platform, const WintrustApi& wintrust) {
    if (onlineRetry) *onlineRetry = false;
    uint32_t error = 0;
    std::optional<PayloadHold> hold = HoldExtractedPayload(payloadPath, &error, platform);
    if (!hold) {
        if (status)
            *status = error == ERROR_FILE_INVALID ? static_cast<uint32_t>(TRUST_E_BAD_DIGEST)
                                                  : static_cast<uint32_t>(HRESULT_FROM_WIN32(error));
        return std::nullopt;
    }
    if (!VerifyPayloadSignature(payloadPath, status, onlineRetry, hold->handle(), wintrust)) return std::nullopt;
    return hold;
}

}  // namespace setup
