// The two resampling rules that turn the 48 x 60 master glyph into every other template size. Header-only so
// that the offline generator checks its master with exactly the library's arithmetic.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tableseer::glyph {

// One target sample of a separable resampling: `count` source indexes from `first` with their weights.
struct AxisTap {
    int first = 0;
    std::vector<double> weights;
};

// Area averaging with exact fractional coverage, for a target no larger than the source.
inline std::vector<AxisTap> reductionTaps(int source, int target) {
    const double s = static_cast<double>(source) / target;
    std::vector<AxisTap> taps(static_cast<size_t>(target));
    for (int x = 0; x < target; ++x) {
        const double lo = x * s;
        const double hi = (x + 1) * s;
        const int first = static_cast<int>(std::floor(lo));
        const int last = std::min(source - 1, static_cast<int>(std::ceil(hi)) - 1);
        AxisTap& tap = taps[static_cast<size_t>(x)];
        tap.first = first;
        for (int i = first; i <= last; ++i) {
            const double overlap = std::min(hi, i + 1.0) - std::max(lo, static_cast<double>(i));
            tap.weights.push_back(std::max(0.0, overlap) / s);
        }
    }
    return taps;
}

// Bilinear interpolation on pixel centres, for a target no smaller than the source; indexes outside the
// source take the nearest edge sample.
inline std::vector<AxisTap> enlargementTaps(int source, int target) {
    std::vector<AxisTap> taps(static_cast<size_t>(target));
    for (int x = 0; x < target; ++x) {
        const double u = (x + 0.5) * source / target - 0.5;
        const double i = std::floor(u);
        const double a = u - i;
        const int i0 = std::clamp(static_cast<int>(i), 0, source - 1);
        const int i1 = std::clamp(static_cast<int>(i) + 1, 0, source - 1);
        AxisTap& tap = taps[static_cast<size_t>(x)];
        // Both taps are written out against a fixed first index so that clamped edges still add up.
        tap.first = std::min(i0, i1);
        tap.weights.assign(static_cast<size_t>(std::max(i0, i1) - tap.first + 1), 0.0);
        tap.weights[static_cast<size_t>(i0 - tap.first)] += 1.0 - a;
        tap.weights[static_cast<size_t>(i1 - tap.first)] += a;
    }
    return taps;
}

// Resamples a row-major w x h float image to tw x th with the given per-axis taps (columns, then rows),
// accumulating in double and storing single precision.
inline void resampleSeparable(const float* src, int w, int h, int tw, int th, const std::vector<AxisTap>& colTaps,
                              const std::vector<AxisTap>& rowTaps, float* out) {
    std::vector<double> rows(static_cast<size_t>(tw) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const float* line = src + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < tw; ++x) {
            const AxisTap& tap = colTaps[static_cast<size_t>(x)];
            double sum = 0;
            for (size_t k = 0; k < tap.weights.size(); ++k) {
                sum += line[tap.first + static_cast<int>(k)] * tap.weights[k];
            }
            rows[static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x)] = sum;
        }
    }
    for (int y = 0; y < th; ++y) {
        const AxisTap& tap = rowTaps[static_cast<size_t>(y)];
        for (int x = 0; x < tw; ++x) {
            double sum = 0;
            for (size_t k = 0; k < tap.weights.size(); ++k) {
                sum += rows[static_cast<size_t>(tap.first + static_cast<int>(k)) * static_cast<size_t>(tw) +
                            static_cast<size_t>(x)] *
                       tap.weights[k];
            }
            out[static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x)] = static_cast<float>(sum);
        }
    }
}

// The reduction rule: w x h down to tw x th (tw <= w, th <= h).
inline void reduceArea(const float* src, int w, int h, int tw, int th, float* out) {
    resampleSeparable(src, w, h, tw, th, reductionTaps(w, tw), reductionTaps(h, th), out);
}

// The enlargement rule: w x h up to tw x th (tw >= w, th >= h).
inline void enlargeBilinear(const float* src, int w, int h, int tw, int th, float* out) {
    resampleSeparable(src, w, h, tw, th, enlargementTaps(w, tw), enlargementTaps(h, th), out);
}

}  // namespace tableseer::glyph
