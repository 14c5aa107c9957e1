// Named points where a test build can make a native operation fail as if memory had run out.
// The shipped libraries link failure_points_off.cpp, where every point does nothing; the test
// libraries link failure_points_armed.cpp, whose points throw std::bad_alloc once armed.
#pragma once

namespace tableseer {

void failurePoint(const char* site);

// Test builds only: the `nth` (from 1) pass through `site` throws; an empty site disarms.
void armFailurePoint(const char* site, int nth);

// Test builds only: how often `site` has been passed so far, armed or not (0 in the shipped builds).
int failurePointPasses(const char* site);

}  // namespace tableseer
