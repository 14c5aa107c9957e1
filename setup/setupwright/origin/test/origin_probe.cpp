// Prints the install origin of its own file as "status token transport", for the signed-download test.
#include <cstdio>

#include "origin_win32.h"

int wmain() {
    const setupwright::OriginResult r = setupwright::DetermineInstallOrigin(setupwright::LoadAcceptedDownloadHosts());
    std::printf("%s %s %s\n", r.status.c_str(), r.token.empty() ? "-" : r.token.c_str(),
                r.transport.empty() ? "-" : r.transport.c_str());
    return 0;
}
