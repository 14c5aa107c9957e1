/*
 * Measures elapsed time on the steady clock against a function-local start, so the first call
 * fixes the zero point itself.
 */
#include "scriptvault/clock.h"

#include <chrono>

namespace scriptvault {

double elapsedMillis() {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point clockStart = Clock::now();  // thread-safe one-time initialisation
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - clockStart).count();
    return static_cast<double>(ns) / 1000000.0;
}

}  // namespace scriptvault
