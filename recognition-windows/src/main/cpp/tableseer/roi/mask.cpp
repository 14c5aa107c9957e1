#include "mask.h"

#include <algorithm>
#include <stdexcept>

namespace tableseer {

namespace {

constexpr int32_t kMinCount = 30;
constexpr double kMinHeightRatio = 0.75;
constexpr double kMaxHeightRatio = 1.35;
constexpr double kMinAspect = 0.45;
constexpr double kMaxAspect = 1.3;
constexpr double kMinFill = 0.1;
constexpr double kMaxFill = 0.9;

struct ColorRule {
    int rMin, rMax, gMin, gMax, bMax, spreadMax, rgMin, rgMax, rbMin, rbMax, gbMin, gbMax;
};

constexpr ColorRule kRules[2] = {
    {32, 122, 22, 73, 43, 104, -9, 64, 7, 100, 8, 51},
    {32, 150, 22, 125, 95, 104, -9, 50, 7, 90, 8, 55},
};

bool matches(const ColorRule& c, int r, int g, int b, int spread) {
    return r >= c.rMin && r <= c.rMax && g >= c.gMin && g <= c.gMax && b <= c.bMax && spread <= c.spreadMax &&
           r - g >= c.rgMin && r - g <= c.rgMax && r - b >= c.rbMin && r - b <= c.rbMax && g - b >= c.gbMin &&
           g - b <= c.gbMax;
}

// Element count of a w x h buffer, refused like a container would when it cannot be addressed.
size_t areaOf(int64_t w, int64_t h) {
    int64_t n = 0;
    if (w < 0 || h < 0 || __builtin_mul_overflow(w, h, &n) || static_cast<uint64_t>(n) > SIZE_MAX / 8) {
        throw std::length_error("region too large");
    }
    return static_cast<size_t>(n);
}

inline bool dragonColor(int r, int g, int b) {
    const int spread = std::max({r, g, b}) - std::min({r, g, b});
    return matches(kRules[0], r, g, b, spread) || matches(kRules[1], r, g, b, spread);
}

}  // namespace

bool isDragonColor(int r, int g, int b) { return dragonColor(r, g, b); }

void buildColorMask(const int32_t* pixels, int width, int height, ColorMask& out) {
    out.width = width;
    out.height = height;
    out.mask.resize(areaOf(width, height));
    out.integral.resize(areaOf(int64_t(width) + 1, int64_t(height) + 1));
    const size_t row = static_cast<size_t>(width) + 1;
    std::fill(out.integral.data(), out.integral.data() + row, 0);
    for (int y = 0; y < height; ++y) {
        const int32_t* line = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        uint8_t* maskLine = out.mask.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        const int32_t* above = out.integral.data() + static_cast<size_t>(y) * row;
        int32_t* here = out.integral.data() + static_cast<size_t>(y + 1) * row;
        int32_t running = 0;
        here[0] = 0;
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = static_cast<uint32_t>(line[x]);
            const uint8_t bit = dragonColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF) ? 1 : 0;
            maskLine[x] = bit;
            running += bit;
            here[x + 1] = above[x + 1] + running;
        }
    }
    out.setPixels = out.integral[static_cast<size_t>(height) * row + static_cast<size_t>(width)];
}

std::vector<MaskComponent> findMaskComponents(const uint8_t* mask, int width, int height) {
    std::vector<MaskComponent> components;
    const size_t n = areaOf(width, height);
    if (n == 0) {
        return components;
    }
    std::vector<uint8_t> dilated(n, 0);
    for (int y = 0; y < height; ++y) {
        const int ya = std::max(0, y - 1), yb = std::min(height - 1, y + 1);
        for (int x = 0; x < width; ++x) {
            if (!mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]) {
                continue;
            }
            const int xa = std::max(0, x - 1), xb = std::min(width - 1, x + 1);
            for (int yy = ya; yy <= yb; ++yy) {
                uint8_t* line = dilated.data() + static_cast<size_t>(yy) * static_cast<size_t>(width);
                for (int xx = xa; xx <= xb; ++xx) {
                    line[xx] = 1;
                }
            }
        }
    }

    // A dilated pixel is 1 while unlabelled and 2 once its component has reached it.
    std::vector<uint32_t> stack;  // explicit, so that one component may cover the whole region
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t start = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (dilated[start] != 1) {
                continue;
            }
            MaskComponent c;
            c.bounds = PixelRect{x, y, x + 1, y + 1};
            dilated[start] = 2;
            stack.push_back(static_cast<uint32_t>(start));
            while (!stack.empty()) {
                const size_t index = stack.back();
                stack.pop_back();
                const int px = static_cast<int>(index % static_cast<size_t>(width));
                const int py = static_cast<int>(index / static_cast<size_t>(width));
                c.count += mask[index] ? 1 : 0;
                c.bounds.left = std::min(c.bounds.left, px);
                c.bounds.top = std::min(c.bounds.top, py);
                c.bounds.right = std::max(c.bounds.right, px + 1);
                c.bounds.bottom = std::max(c.bounds.bottom, py + 1);
                const int ya = std::max(0, py - 1), yb = std::min(height - 1, py + 1);
                const int xa = std::max(0, px - 1), xb = std::min(width - 1, px + 1);
                for (int yy = ya; yy <= yb; ++yy) {
                    for (int xx = xa; xx <= xb; ++xx) {
                        const size_t at = static_cast<size_t>(yy) * static_cast<size_t>(width) + static_cast<size_t>(xx);
                        if (dilated[at] == 1) {
                            dilated[at] = 2;
                            stack.push_back(static_cast<uint32_t>(at));
                        }
                    }
                }
            }
            components.push_back(c);
        }
    }
    return components;
}

std::vector<MaskComponent> findMaskComponents(const ColorMask& mask) {
    if (mask.setPixels == 0) {
        return {};  // nothing to dilate: spare the frame-sized working buffers
    }
    return findMaskComponents(mask.mask.data(), mask.width, mask.height);
}

bool isRoiCandidate(const MaskComponent& component, const std::vector<GlyphTemplate>& prepared) {
    const int64_t h = int64_t(component.bounds.bottom) - component.bounds.top;
    const int64_t w = int64_t(component.bounds.right) - component.bounds.left;
    if (h <= 0 || w <= 0 || component.count < kMinCount || prepared.empty()) {
        return false;
    }
    const double hd = static_cast<double>(h);
    if (hd < kMinHeightRatio * prepared.front().height || hd > kMaxHeightRatio * prepared.back().height) {
        return false;
    }
    const double aspect = static_cast<double>(w) / hd;
    if (aspect < kMinAspect || aspect > kMaxAspect) {
        return false;
    }
    const double fill = static_cast<double>(component.count) / (static_cast<double>(w) * hd);
    return fill >= kMinFill && fill <= kMaxFill;
}

bool isRoiCandidate(const MaskComponent& component) {
    const int64_t h = int64_t(component.bounds.bottom) - component.bounds.top;
    const int64_t w = int64_t(component.bounds.right) - component.bounds.left;
    if (h <= 0 || w <= 0 || component.count < kMinCount) {
        return false;  // rejected before the prepared table is needed
    }
    return isRoiCandidate(component, preparedGlyphTemplates());
}

std::vector<MaskComponent> selectRoiCandidates(const std::vector<MaskComponent>& components) {
    std::vector<MaskComponent> out;
    for (const MaskComponent& c : components) {
        if (isRoiCandidate(c)) {
            out.push_back(c);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const MaskComponent& a, const MaskComponent& b) { return a.count > b.count; });
    if (out.size() > kMaxRoiCandidates) {
        out.resize(kMaxRoiCandidates);
    }
    return out;
}

}  // namespace tableseer
