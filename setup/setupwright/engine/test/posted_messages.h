// Progress messages posted to a null window land in the posting thread's own queue: the tests read them there.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "install_context.h"

namespace setup::test {

inline std::vector<int32_t> TakePostedProgress() {
    std::vector<int32_t> values;
    MSG message;
    while (PeekMessageW(&message, nullptr, kProgressMessage, kProgressMessage, PM_REMOVE)) {
        values.push_back(static_cast<int32_t>(message.wParam));
    }
    return values;
}

}  // namespace setup::test
