/*
 * Answers the calls of the MsiApi table from the scripted state of one FakeMsi object. The
 * constructor publishes the object through a static pointer, which the plain functions of the
 * table need because they carry no context of their own. A call first adds its line to the log,
 * except for RecordGetInteger, and then reads or changes the scripted state. The state links the
 * calls: a handler set by SetExternalUIRecord is run by InstallProduct, and a removal by
 * ConfigureProductEx changes what the enumerations and property queries find next.
 */
#include "fake_msi.h"

#include <cwchar>

#include "wide.h"

namespace setup::test {
namespace {

// Null is written as "(null)", so the call log tells a null argument from an empty string.
std::u16string Text(LPCWSTR text) { return text ? FromWide(text) : std::u16string(u"(null)"); }
std::u16string Number(unsigned long long value) {
    std::wstring w = std::to_wstring(value);
    return FromWide(w.c_str());
}

// Needs a living FakeMsi: the pointer is null before one is constructed and after it is destroyed.
FakeMsi& Fake() { return *FakeMsi::current; }

// Takes the next scripted result; once the queue is used up, further calls succeed.
UINT Pop(std::deque<UINT>& queue) {
    if (queue.empty()) return ERROR_SUCCESS;
    UINT value = queue.front();
    queue.pop_front();
    return value;
}

// Copies `value` into a caller's buffer of `*length` units, as Windows Installer does: ERROR_MORE_DATA and the
// needed length (without terminator) when it does not fit.
UINT CopyOut(const std::u16string& value, LPWSTR buffer, LPDWORD length) {
    if (length == nullptr) return buffer ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // The caller's size is read before the needed length overwrites it.
    const DWORD room = *length;
    *length = static_cast<DWORD>(value.size());
    if (buffer == nullptr) return ERROR_SUCCESS;
    // The terminator needs a unit too: a value of 5 units does not fit in a room of 5 but fits in
    // 6.
    if (room <= value.size()) return ERROR_MORE_DATA;
    std::wmemcpy(buffer, Wide(value), value.size());
    buffer[value.size()] = L'\0';
    return ERROR_SUCCESS;
}

// Codes match without regard to case, and a null code matches nothing.
bool SameCode(const std::u16string& a, LPCWSTR b) { return b && _wcsicmp(Wide(a), b) == 0; }

UINT WINAPI InstallProduct(LPCWSTR package, LPCWSTR commandLine) {
    FakeMsi& fake = Fake();
    fake.calls.push_back(u"MsiInstallProductW | " + Text(package) + u" | " + Text(commandLine));
    if (fake.handler) {
        // Record handles count up from 1 within one installation, and a record that is filtered
        // out uses none.
        MSIHANDLE next = 1;
        for (const FakeRecord& record : fake.progress) {
            // Filtered out, as the real one does: filter bit n stands for message type n << 24.
            if ((fake.handlerFilter & (1u << (record.messageType >> 24))) == 0) continue;
            // The record is stored just while its handler call runs, because the handler reads its
            // fields back through RecordGetInteger with this handle. Afterwards the handle answers
            // as unknown.
            fake.records[next] = record.fields;
            // The answer is recorded but not acted on: a handler that asks to cancel does not stop
            // the records or change the result. A test scripts that result itself.
            fake.handlerAnswers.push_back(fake.handler(fake.handlerContext, record.messageType, next));
            fake.records.erase(next);
            ++next;
        }
    }
    return Pop(fake.installResults);
}

UINT WINAPI ConfigureProductEx(LPCWSTR product, int level, INSTALLSTATE state, LPCWSTR commandLine) {
    FakeMsi& fake = Fake();
    fake.calls.push_back(u"MsiConfigureProductExW | " + Text(product) + u" | " + Number(level) + u" | " +
                         Number(static_cast<unsigned>(state)) + u" | " + Text(commandLine));
    UINT result = Pop(fake.configureResults);
    // A required reboot still counts as a successful removal. The product then leaves the
    // installations in every context as well as the related lists, so a search after the removal
    // no longer finds it.
    if ((result == ERROR_SUCCESS || result == ERROR_SUCCESS_REBOOT_REQUIRED) && fake.configureRemoves &&
        state == INSTALLSTATE_ABSENT) {
        std::erase_if(fake.installations, [&](const FakeInstallation& i) { return SameCode(i.productCode, product); });
        for (auto& [upgrade, codes] : fake.related) {
            std::erase_if(codes, [&](const std::u16string& c) { return SameCode(c, product); });
        }
    }
    return result;
}

UINT WINAPI EnumRelatedProducts(LPCWSTR upgradeCode, DWORD, DWORD index, LPWSTR buffer) {
    FakeMsi& fake = Fake();
    fake.calls.push_back(u"MsiEnumRelatedProductsW | " + Text(upgradeCode) + u" | " + Number(index));
    if (fake.enumRelatedFailure != 0) return fake.enumRelatedFailure;
    auto it = fake.related.find(Text(upgradeCode));
    if (it == fake.related.end() || index >= it->second.size()) return ERROR_NO_MORE_ITEMS;
    // A product code has 38 characters with its braces, plus the terminator.
    DWORD room = 39;
    return CopyOut(it->second[index], buffer, &room);
}

UINT WINAPI EnumProductsEx(LPCWSTR productCode, LPCWSTR userSid, DWORD contexts, DWORD index, WCHAR* buffer,
                           MSIINSTALLCONTEXT* context, LPWSTR sid, LPDWORD sidLength) {
    FakeMsi& fake = Fake();
    fake.calls.push_back(u"MsiEnumProductsExW | " + Text(productCode) + u" | " + Text(userSid) + u" | " +
                         Number(contexts) + u" | " + Number(index));
    if (fake.enumProductsFailure != 0) return fake.enumProductsFailure;
    // The index counts matching installations, not places in the list. With matches at places 0
    // and 2, index 1 skips the first match and returns the one at place 2. The user SID argument
    // is logged but does not narrow the search.
    DWORD seen = 0;
    for (const FakeInstallation& installation : fake.installations) {
        // The contexts argument is a set of flags, so one call can ask for several contexts at
        // once.
        if (!SameCode(installation.productCode, productCode) || (installation.context & contexts) == 0) continue;
        if (seen++ != index) continue;
        DWORD room = 39;
        if (buffer) CopyOut(installation.productCode, buffer, &room);
        if (context) *context = installation.context;
        // When the SID does not fit, the product code and context have already been written and
        // the caller gets ERROR_MORE_DATA with the needed length, so it can ask again with the
        // same index.
        if (sidLength) {
            UINT copied = CopyOut(installation.userSid, sid, sidLength);
            if (copied != ERROR_SUCCESS) return copied;
        }
        return ERROR_SUCCESS;
    }
    return ERROR_NO_MORE_ITEMS;
}

// A null context accepts any context, and the first match in the list wins. The pointer points
// into the installations vector, so it holds only until that vector changes.
const FakeInstallation* Find(LPCWSTR productCode, const MSIINSTALLCONTEXT* context) {
    for (const FakeInstallation& installation : Fake().installations) {
        if (SameCode(installation.productCode, productCode) && (!context || installation.context == *context)) {
            return &installation;
        }
    }
    return nullptr;
}

UINT Property(const FakeInstallation* installation, LPCWSTR property, LPWSTR buffer, LPDWORD length) {
    // An unknown product and an unknown property give different errors, so a test can tell which
    // lookup failed.
    if (installation == nullptr) return ERROR_UNKNOWN_PRODUCT;
    auto it = installation->properties.find(Text(property));
    if (it == installation->properties.end()) return ERROR_UNKNOWN_PROPERTY;
    return CopyOut(it->second, buffer, length);
}

UINT WINAPI GetProductInfo(LPCWSTR productCode, LPCWSTR property, LPWSTR buffer, LPDWORD length) {
    Fake().calls.push_back(u"MsiGetProductInfoW | " + Text(productCode) + u" | " + Text(property));
    return Property(Find(productCode, nullptr), property, buffer, length);
}

UINT WINAPI GetProductInfoEx(LPCWSTR productCode, LPCWSTR userSid, MSIINSTALLCONTEXT context, LPCWSTR property,
                             LPWSTR buffer, LPDWORD length) {
    Fake().calls.push_back(u"MsiGetProductInfoExW | " + Text(productCode) + u" | " + Text(userSid) + u" | " +
                           Number(static_cast<unsigned>(context)) + u" | " + Text(property));
    return Property(Find(productCode, &context), property, buffer, length);
}

UINT WINAPI EnableLog(DWORD mode, LPCWSTR path, DWORD attributes) {
    Fake().calls.push_back(u"MsiEnableLogW | " + Number(mode) + u" | " + Text(path) + u" | " + Number(attributes));
    return ERROR_SUCCESS;
}

INSTALLUILEVEL WINAPI SetInternalUI(INSTALLUILEVEL level, HWND* window) {
    FakeMsi& fake = Fake();
    fake.calls.push_back(u"MsiSetInternalUI | " + Number(static_cast<unsigned>(level)) +
                         (window ? u" | window" : u" | (null)"));
    INSTALLUILEVEL previous = fake.uiLevel;
    fake.uiLevel = level;
    // As the real one does: the previous owner window comes back through the pointer.
    if (window) *window = nullptr;
    return previous;
}

UINT WINAPI SetExternalUIRecord(INSTALLUI_HANDLER_RECORD handler, DWORD filter, LPVOID context,
                                PINSTALLUI_HANDLER_RECORD previous) {
    FakeMsi& fake = Fake();
    fake.calls.push_back(u"MsiSetExternalUIRecord | " + std::u16string(handler ? u"handler" : u"(null)") + u" | " +
                         Number(filter) + (context ? u" | context" : u" | (null)") +
                         (previous ? u" | previous" : u" | (null)"));
    // The old handler is handed out before it is replaced, so the caller can put it back later. A
    // null handler ends the sending of progress records.
    if (previous) *previous = fake.handler;
    fake.handler = handler;
    fake.handlerFilter = filter;
    fake.handlerContext = context;
    return ERROR_SUCCESS;
}

int WINAPI RecordGetInteger(MSIHANDLE record, UINT field) {
    FakeMsi& fake = Fake();
    auto it = fake.records.find(record);
    // Fields are numbered from 1 and the array from 0, so field 2 is element 1. Field 0, fields
    // above 3 and unknown records answer with the null integer.
    if (it == fake.records.end() || field < 1 || field > 3) return MSI_NULL_INTEGER;
    return it->second[field - 1];
}

// Filled by position, so the order here must stay that of the fields in MsiApi.
constexpr MsiApi kFakeApi{&InstallProduct,      &ConfigureProductEx, &EnumRelatedProducts, &EnumProductsEx,
                          &GetProductInfo,      &GetProductInfoEx,   &EnableLog,           &SetInternalUI,
                          &SetExternalUIRecord, &RecordGetInteger};

}  // namespace

FakeMsi* FakeMsi::current = nullptr;

FakeMsi::FakeMsi() { current = this; }
FakeMsi::~FakeMsi() { current = nullptr; }
const MsiApi& FakeMsi::api() const { return kFakeApi; }

}  // namespace setup::test
