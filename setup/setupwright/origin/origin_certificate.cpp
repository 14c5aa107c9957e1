#include "origin_certificate.h"

#include <algorithm>
#include <string_view>

namespace setupwright {
namespace {

constexpr std::string_view kTagMarker = "ZUNTH_PC_ORIGIN_V1:";

}  // namespace

OriginResult FindSignatureOriginTag(std::span<const uint8_t> bytes) {
    const std::string_view table(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t marker = table.find(kTagMarker);
    if (marker == std::string_view::npos) return OriginWithStatus(kOriginNoTag);
    const size_t slot = marker + kTagMarker.size();
    if (table.size() - slot < kOriginTokenLength + 1) return OriginWithStatus(kOriginInvalidSource);
    if (table.find(kTagMarker, slot) != std::string_view::npos) return OriginWithStatus(kOriginConflict);
    const std::string_view token = table.substr(slot, kOriginTokenLength);
    const char terminator = table[slot + kOriginTokenLength];
    if (terminator == 0 && std::all_of(token.begin(), token.end(), [](char c) { return c == 0; }))
        return OriginWithStatus(kOriginNoToken);
    if (terminator == 0 && IsValidOriginToken(token)) return OriginFoundToken(token, kTransportCertificate);
    return OriginWithStatus(kOriginInvalidSource);
}

}  // namespace setupwright
