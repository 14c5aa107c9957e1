// Owners for Windows resources that come in call pairs: one move-only template for handles and modules,
// and scoped objects for the COM apartment. Every Windows deliverable includes this header; none of it
// allocates, and each owner keeps GetLastError as the failing call left it across its own cleanup.
#pragma once

#include <windows.h>

#include <utility>

namespace win32 {

// Traits: `type`, `static type none()`, `static bool valid(type)`, `static void close(type)`.
template <class Traits>
class Owner {
public:
    using type = typename Traits::type;

    Owner() = default;
    explicit Owner(type value) : value_(value) {}
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& other) noexcept : value_(std::exchange(other.value_, Traits::none())) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) reset(std::exchange(other.value_, Traits::none()));
        return *this;
    }
    ~Owner() { reset(); }

    type get() const { return value_; }
    bool valid() const { return Traits::valid(value_); }
    explicit operator bool() const { return valid(); }

    // Closes what is held (if anything) and takes `value`.
    void reset(type value = Traits::none()) {
        if (Traits::valid(value_)) {
            const DWORD error = GetLastError();
            Traits::close(value_);
            SetLastError(error);
        }
        value_ = value;
    }
    // Gives up ownership without closing.
    type release() { return std::exchange(value_, Traits::none()); }
    // For out-parameters: closes what is held and hands out the slot.
    type* put() {
        reset();
        return &value_;
    }

private:
    type value_ = Traits::none();
};

// Kernel handles: both null and INVALID_HANDLE_VALUE mean "none".
struct KernelHandleTraits {
    using type = HANDLE;
    static type none() { return nullptr; }
    static bool valid(type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(type h) { CloseHandle(h); }
};

struct FindHandleTraits {
    using type = HANDLE;
    static type none() { return INVALID_HANDLE_VALUE; }
    static bool valid(type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(type h) { FindClose(h); }
};

struct ModuleTraits {
    using type = HMODULE;
    static type none() { return nullptr; }
    static bool valid(type m) { return m != nullptr; }
    static void close(type m) { FreeLibrary(m); }
};

struct RegKeyTraits {
    using type = HKEY;
    static type none() { return nullptr; }
    static bool valid(type k) { return k != nullptr; }
    static void close(type k) { RegCloseKey(k); }
};

using ScopedHandle = Owner<KernelHandleTraits>;
using ScopedFindHandle = Owner<FindHandleTraits>;
using ScopedLibrary = Owner<ModuleTraits>;
using ScopedRegKey = Owner<RegKeyTraits>;

// Enters a COM apartment for the owner's lifetime; leaves it only when the entry succeeded (S_OK or S_FALSE).
class ComApartment {
public:
    explicit ComApartment(DWORD coinit) : hr_(CoInitializeEx(nullptr, coinit)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    HRESULT result() const { return hr_; }
    bool entered() const { return SUCCEEDED(hr_); }

private:
    HRESULT hr_;
};

}  // namespace win32
