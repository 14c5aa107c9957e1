// Windows Runtime plumbing shared by the libraries that use it: the runtime's entry points resolved at run
// time (so a DLL that uses them still loads on Windows 7), HSTRING and COM pointer ownership, activation by
// runtime-class name, and HRESULT checking. Header-only; each library carries its own copy.
#pragma once

#ifndef _WIN32
#error "runtime.h is the Windows side of the runtime plumbing"
#endif

#include <windows.h>
#include <inspectable.h>
#include <unknwn.h>

#include <cstdint>
#include <string>
#include <utility>

#include "com_ptr.h"
#include "winrt/hresult_error.h"

namespace winrt_lite {

// ---- errors ------------------------------------------------------------------------------------------------

// The system's text for an HRESULT, without the trailing line break; empty when it has none.
inline std::u16string systemMessage(int32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text;
    if (n > 0 && buffer != nullptr) {
        text.assign(reinterpret_cast<const char16_t*>(buffer), n);
        while (!text.empty() &&
               (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ' || text.back() == u'.')) {
            text.pop_back();
        }
    }
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    return text;
}

[[noreturn]] inline void raise(HRESULT code) { throw HresultError(code, systemMessage(code)); }

inline void check(HRESULT code) {
    if (FAILED(code)) {
        raise(code);
    }
}

// ---- COM pointer -----------------------------------------------------------------------------------------------

template <class T>
using ComPtr = com::ComPtr<T>;

// QueryInterface for U; raises on failure.
template <class U, class T>
ComPtr<U> as(const ComPtr<T>& from) {
    ComPtr<U> out;
    check(from->QueryInterface(__uuidof(U), out.putVoid()));
    return out;
}

// ---- runtime entry points -------------------------------------------------------------------------------------

// The few runtime functions, looked up once in combase.dll. Missing on systems without the Windows Runtime.
struct RuntimeFunctions {
    HRESULT(WINAPI* getActivationFactory)(HSTRING, REFIID, void**) = nullptr;
    HRESULT(WINAPI* createString)(LPCWSTR, UINT32, HSTRING*) = nullptr;
    HRESULT(WINAPI* deleteString)(HSTRING) = nullptr;
    PCWSTR(WINAPI* rawBuffer)(HSTRING, UINT32*) = nullptr;
    HRESULT loadError = S_OK;

    bool available() const { return loadError == S_OK; }
};

inline const RuntimeFunctions& runtime() {
    static const RuntimeFunctions functions = [] {
        RuntimeFunctions f;
        HMODULE module = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr) {
            // Systems before the KB2533623 update know no LOAD_LIBRARY_SEARCH_* flags.
            module = LoadLibraryW(L"combase.dll");
        }
        if (module == nullptr) {
            f.loadError = HRESULT_FROM_WIN32(GetLastError());
            return f;
        }
        f.getActivationFactory = reinterpret_cast<decltype(f.getActivationFactory)>(
            reinterpret_cast<void*>(GetProcAddress(module, "RoGetActivationFactory")));
        f.createString = reinterpret_cast<decltype(f.createString)>(
            reinterpret_cast<void*>(GetProcAddress(module, "WindowsCreateString")));
        f.deleteString = reinterpret_cast<decltype(f.deleteString)>(
            reinterpret_cast<void*>(GetProcAddress(module, "WindowsDeleteString")));
        f.rawBuffer = reinterpret_cast<decltype(f.rawBuffer)>(
            reinterpret_cast<void*>(GetProcAddress(module, "WindowsGetStringRawBuffer")));
        if (!f.getActivationFactory || !f.createString || !f.deleteString || !f.rawBuffer) {
            f.loadError = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
        }
        return f;
    }();
    return functions;
}

// Raises the loader's error when the runtime is missing.
inline const RuntimeFunctions& requireRuntime() {
    const RuntimeFunctions& f = runtime();
    if (!f.available()) {
        raise(f.loadError);
    }
    return f;
}

// ---- HSTRING -----------------------------------------------------------------------------------------------------

// Owns one HSTRING and deletes it.
class HString {
public:
    HString() = default;
    explicit HString(const std::u16string& text) {
        check(requireRuntime().createString(reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<UINT32>(text.size()),
                                            &value_));
    }
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    HString(HString&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    ~HString() { reset(); }

    void reset() {
        if (HSTRING v = std::exchange(value_, nullptr)) runtime().deleteString(v);
    }
    HSTRING get() const { return value_; }
    HSTRING* put() {
        reset();
        return &value_;
    }
    std::u16string text() const {
        if (value_ == nullptr) return {};
        UINT32 length = 0;
        PCWSTR chars = runtime().rawBuffer(value_, &length);
        return chars ? std::u16string(reinterpret_cast<const char16_t*>(chars), length) : std::u16string{};
    }

private:
    HSTRING value_ = nullptr;
};

// ---- activation ----------------------------------------------------------------------------------------------

// The activation factory of a runtime class, as interface I; raises the runtime's refusal.
template <class I>
ComPtr<I> activationFactory(const char16_t* className) {
    const RuntimeFunctions& f = requireRuntime();
    HString name{std::u16string(className)};
    ComPtr<I> factory;
    check(f.getActivationFactory(name.get(), __uuidof(I), factory.putVoid()));
    return factory;
}

// ---- apartment -----------------------------------------------------------------------------------------------

// CoInitializeEx in the multithreaded apartment; the caller decides what a failure means.
inline HRESULT enterMultithreadedApartment() { return CoInitializeEx(nullptr, COINIT_MULTITHREADED); }

}  // namespace winrt_lite
