// Helpers of the flow's Wine checks: the scripts' settings, files read whole, event lines, posted results.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "install_context.h"
#include "wide.h"

namespace setupwright::test {

// An environment variable the test script set (ASCII), or empty.
inline std::u16string Env(const char* name) {
    const char* value = std::getenv(name);
    std::u16string out;
    for (const char* c = value ? value : ""; *c; ++c) out.push_back(static_cast<unsigned char>(*c));
    return out;
}

inline std::string ReadAll(const std::u16string& path) {
    std::ifstream in(setup::Wide(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out.push_back(static_cast<char>(c));
    return out;
}

// The event texts of an event log's lines (the 23-unit time stamp and its blank cut off).
inline std::vector<std::string> EventTexts(const std::string& log) {
    std::vector<std::string> events;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find("\r\n", at);
        if (end == std::string::npos) end = log.size();
        if (end - at > 24) events.push_back(log.substr(at + 24, end - at - 24));
        at = end + 2;
    }
    return events;
}

// The result message a run posted to a null window, which lands in this thread's queue.
inline uint32_t TakePostedResult() {
    MSG message;
    uint32_t result = 0xFFFFFFFF;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == setup::kResultMessage) result = static_cast<uint32_t>(message.wParam);
    }
    return result;
}

}  // namespace setupwright::test
