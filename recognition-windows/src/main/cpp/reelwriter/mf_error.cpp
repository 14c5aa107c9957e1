/*
 * Joins a failed stage and its HRESULT into one line of text.
 */
#include "reelwriter/mf_error.h"

namespace reelwriter {

std::string formatMfError(const std::string& stage, int32_t hresult) {
    return "MF_VIDEO_ERROR stage=" + stage + " hresult=" + winrt_lite::FormatHresult(hresult);
}

}  // namespace reelwriter
