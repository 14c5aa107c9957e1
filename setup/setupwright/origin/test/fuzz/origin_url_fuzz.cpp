// The download-address reader over arbitrary addresses, as "HostUrl" and as "ReferrerUrl".
#include <cstdint>
#include <string_view>

#include "origin_fuzz_check.h"
#include "origin_zone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace setupwright;
    static const std::vector<std::string> hosts = {"dl.tallisk.test", "other.test"};
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    const OriginResult host = ParseOriginFromUrl(address, hosts, true);
    const OriginResult referrer = ParseOriginFromUrl(address, hosts, false);
    fuzz::CheckOrigin(host, {kOriginFound, kOriginNoToken, kOriginInvalidSource}, "");
    fuzz::CheckOrigin(referrer, {kOriginFound, kOriginNoToken, kOriginInvalidSource}, "");
    // The exe rule only narrows what an address gives.
    if (host.status != kOriginInvalidSource && host != referrer) std::abort();
    std::string decoded;
    (void)PercentDecode(address, decoded);
    return 0;
}
