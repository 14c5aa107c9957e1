// The error of a failed Windows Runtime, COM, Direct3D or Media Foundation call: its HRESULT, the stage that
// made the call when the caller names one, and the system's text for the code. Portable (no Windows header),
// so the cores and their fakes raise the same type as the real platform.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

namespace winrt_lite {

enum class HexDigits { Upper, Lower };

// "0x" and eight hex digits of the code taken as unsigned 32 bits.
inline std::string FormatHresult(int32_t hresult, HexDigits digits = HexDigits::Upper) {
    char text[16];
    std::snprintf(text, sizeof text, digits == HexDigits::Upper ? "0x%08X" : "0x%08x", static_cast<uint32_t>(hresult));
    return text;
}

// Deliberately not a std::runtime_error: the boundaries tell the two apart in their catch order.
class HresultError : public std::exception {
public:
    explicit HresultError(int32_t hresult, std::u16string message = {})
        : hresult_(hresult), message_(std::move(message)), what_("hresult " + FormatHresult(hresult)) {}
    HresultError(int32_t hresult, std::string stage) : HresultError(hresult) { stage_ = std::move(stage); }

    int32_t hresult() const noexcept { return hresult_; }
    // The stage that failed; empty when the caller named none.
    const std::string& stage() const noexcept { return stage_; }
    // The system's message text for the code, empty when it has none.
    const std::u16string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int32_t hresult_;
    std::string stage_;
    std::u16string message_;
    std::string what_;
};

constexpr int32_t hr(uint32_t value) { return static_cast<int32_t>(value); }

constexpr int32_t kEFail = hr(0x80004005);
constexpr int32_t kEOutOfMemory = hr(0x8007000E);
constexpr int32_t kEInvalidArg = hr(0x80070057);
constexpr int32_t kClassNotRegistered = hr(0x80040154);
constexpr int32_t kChangedMode = hr(0x80010106);
constexpr int32_t kRoClosed = hr(0x80000013);

}  // namespace winrt_lite
