#include "reelwriter/mf_error.h"

#include <cstdio>

namespace reelwriter {

std::string formatMfError(const char* stage, HRESULT hresult) {
    char text[160];
    // Cast first: %lX of a negative long would print sixteen digits where long is 64 bits.
    std::snprintf(text, sizeof text, "MF_VIDEO_ERROR stage=%s hresult=0x%08X", stage,
                  static_cast<unsigned>(static_cast<uint32_t>(hresult)));
    return text;
}

MfError::MfError(const char* stage, HRESULT hresult)
    : std::runtime_error(formatMfError(stage, hresult)), stage(stage), hresult(hresult) {}

}  // namespace reelwriter
