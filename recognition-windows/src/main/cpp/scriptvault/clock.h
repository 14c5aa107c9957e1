// The scripts' monotonic clock: one zero point for the whole process, taken at the first reading.
#pragma once

namespace scriptvault {

// Milliseconds since the process's first reading, with a fractional part.
double elapsedMillis();

}  // namespace scriptvault
