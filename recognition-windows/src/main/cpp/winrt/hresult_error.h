// The error of a failed Windows Runtime, COM or Direct3D call: its HRESULT and the system's text for it.
// Portable (no Windows header), so the cores and their fakes raise the same type as the real platform.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

namespace winrt_lite {

// Deliberately not a std::runtime_error: the boundaries tell the two apart in their catch order.
class HresultError : public std::exception {
public:
    explicit HresultError(int32_t hresult, std::u16string message = {})
        : hresult_(hresult), message_(std::move(message)) {
        std::snprintf(what_, sizeof what_, "hresult 0x%08X", static_cast<uint32_t>(hresult));
    }
    int32_t hresult() const noexcept { return hresult_; }
    // The system's message text for the code, empty when it has none.
    const std::u16string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return what_; }

private:
    int32_t hresult_;
    std::u16string message_;
    char what_[24];
};

constexpr int32_t hr(uint32_t value) { return static_cast<int32_t>(value); }

constexpr int32_t kEFail = hr(0x80004005);
constexpr int32_t kEOutOfMemory = hr(0x8007000E);
constexpr int32_t kEInvalidArg = hr(0x80070057);
constexpr int32_t kClassNotRegistered = hr(0x80040154);
constexpr int32_t kChangedMode = hr(0x80010106);
constexpr int32_t kRoClosed = hr(0x80000013);

}  // namespace winrt_lite
