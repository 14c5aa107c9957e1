/*
 * Gives the failure points empty bodies, so arming one changes nothing.
 */
#include "failure_points.h"

namespace tableseer {

void failurePoint(const char*) {}
void armFailurePoint(const char*, int) {}
int failurePointPasses(const char*) { return 0; }

}  // namespace tableseer
