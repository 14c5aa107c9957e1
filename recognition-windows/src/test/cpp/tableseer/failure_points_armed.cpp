/*
 * Counts passes through named sites and throws std::bad_alloc on the nth pass of the armed one,
 * with one mutex guarding all the state.
 */
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "tableseer/failure_points.h"

namespace tableseer {
namespace {

std::mutex armMutex;
std::string armedSite;
int remaining = 0;
std::map<std::string, int> passes;

}  // namespace

void failurePoint(const char* site) {
    std::lock_guard<std::mutex> lock(armMutex);
    ++passes[site];
    if (remaining <= 0 || armedSite != site) {
        return;
    }
    // With nth 2 the first matching pass returns and the second throws; disarming comes before the
    // throw.
    if (--remaining == 0) {
        armedSite.clear();
        throw std::bad_alloc();
    }
}

void armFailurePoint(const char* site, int nth) {
    std::lock_guard<std::mutex> lock(armMutex);
    // A null or empty site disarms, whatever nth is.
    armedSite = site ? site : "";
    remaining = armedSite.empty() ? 0 : nth;
}

int failurePointPasses(const char* site) {
    std::lock_guard<std::mutex> lock(armMutex);
    auto it = passes.find(site);
    return it == passes.end() ? 0 : it->second;
}

}  // namespace tableseer
