// The recorder's platform failures: a failed call raises the shared HRESULT error with the stage that made it.
#pragma once

#include <cstdint>
#include <string>

#include "reelwriter/mf_platform.h"
#include "winrt/hresult_error.h"

namespace reelwriter {

// "MF_VIDEO_ERROR stage=<stage> hresult=0x<8 upper-case hex digits>".
std::string formatMfError(const std::string& stage, int32_t hresult);

inline void throwIfFailed(HRESULT hresult, const char* stage) {
    if (FAILED(hresult)) {
        throw winrt_lite::HresultError(static_cast<int32_t>(hresult), stage);
    }
}

}  // namespace reelwriter
