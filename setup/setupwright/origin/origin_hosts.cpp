// The accepted download hosts come from the build configuration (generated into the build tree).
#include "origin_hosts_setting.h"
#include "origin_result.h"

namespace setupwright {

std::vector<std::string> LoadAcceptedDownloadHosts() {
    return SplitAcceptedDownloadHosts(
        std::string_view(origin_setting::kAcceptedDownloadHosts, sizeof origin_setting::kAcceptedDownloadHosts - 1));
}

}  // namespace setupwright
