// The zone-stream reader over arbitrary stream bytes.
#include <cstdint>
#include <span>

#include "origin_fuzz_check.h"
#include "origin_zone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace setupwright;
    static const std::vector<std::string> hosts = {"dl.tallisk.test", "other.test"};
    // Unlike a single address, a stream can contradict itself, so "conflict" is allowed too. The
    // transport must be empty even when a token is found.
    const OriginResult r = ParseZoneIdentifier(std::span<const uint8_t>(data, size), hosts);
    fuzz::CheckOrigin(r, {kOriginFound, kOriginNoToken, kOriginInvalidSource, kOriginConflict}, "");
    return 0;
}
