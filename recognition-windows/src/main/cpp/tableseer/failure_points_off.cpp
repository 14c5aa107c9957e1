#include "failure_points.h"

namespace tableseer {

void failurePoint(const char*) {}
void armFailurePoint(const char*, int) {}

}  // namespace tableseer
