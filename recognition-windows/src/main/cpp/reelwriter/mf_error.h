// The recorder's error for a failed platform call: the stage that failed and its HRESULT.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "reelwriter/mf_platform.h"

namespace reelwriter {

class MfError : public std::runtime_error {
public:
    MfError(const char* stage, HRESULT hresult);

    std::string stage;
    HRESULT hresult;
};

// "MF_VIDEO_ERROR stage=<stage> hresult=0x<8 upper-case hex digits>".
std::string formatMfError(const char* stage, HRESULT hresult);

inline void throwIfFailed(HRESULT hresult, const char* stage) {
    if (FAILED(hresult)) {
        throw MfError(stage, hresult);
    }
}

}  // namespace reelwriter
