// A move-only owner of a kernel handle that tolerates both null and INVALID_HANDLE_VALUE.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

namespace endwarden {

class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE h) : h_(h) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    ~ScopedHandle() { close(); }

    HANDLE get() const { return h_; }
    bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    // Closes now; GetLastError stays as the failing call before it left it.
    void close() {
        if (valid()) {
            const DWORD error = GetLastError();
            CloseHandle(h_);
            SetLastError(error);
        }
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

inline const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

}  // namespace endwarden
