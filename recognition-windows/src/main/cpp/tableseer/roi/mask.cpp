#include "mask.h"

#include <algorithm>
#include <stdexcept>

namespace tableseer {

namespace {

constexpr int32_t kMinCount = 30;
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

namespace {

// A horizontal run of set pixels of the dilated mask in one row: columns [x0, x1).
struct Run {
    int32_t x0;
    int32_t x1;
    int32_t node;  // union-find node of the run
};

struct Node {
    int32_t parent;
    MaskComponent component;
    int64_t first;  // row-major index of the component's first pixel: its place in discovery order
};

int32_t findRoot(std::vector<Node>& nodes, int32_t n) {
    while (nodes[static_cast<size_t>(n)].parent != n) {
        const int32_t up = nodes[static_cast<size_t>(n)].parent;
        nodes[static_cast<size_t>(n)].parent = nodes[static_cast<size_t>(up)].parent;  // path halving
        n = up;
    }
    return n;
}

void unite(std::vector<Node>& nodes, int32_t a, int32_t b) {
    a = findRoot(nodes, a);
    b = findRoot(nodes, b);
    if (a == b) {
        return;
    }
    // The root keeps the earlier first pixel, so that roots stand for their component's discovery.
    if (nodes[static_cast<size_t>(b)].first < nodes[static_cast<size_t>(a)].first) {
        std::swap(a, b);
    }
    Node& keep = nodes[static_cast<size_t>(a)];
    const Node& gone = nodes[static_cast<size_t>(b)];
    keep.component.count += gone.component.count;
    keep.component.bounds.left = std::min(keep.component.bounds.left, gone.component.bounds.left);
    keep.component.bounds.top = std::min(keep.component.bounds.top, gone.component.bounds.top);
    keep.component.bounds.right = std::max(keep.component.bounds.right, gone.component.bounds.right);
    keep.component.bounds.bottom = std::max(keep.component.bounds.bottom, gone.component.bounds.bottom);
    nodes[static_cast<size_t>(b)].parent = a;
}

}  // namespace

// The components are found run by run: the 3 x 3 dilation is the OR of three rows of the mask widened by
// one column each way, the runs of a row join the runs of the row above that touch them (8-neighbourhood),
// and a union-find keeps each component's bounds and mask count. The result is the same as a flood fill
// from every unreached pixel in row-major order, components numbered by their first pixel.
std::vector<MaskComponent> findMaskComponents(const uint8_t* mask, int width, int height) {
    std::vector<MaskComponent> components;
    const size_t n = areaOf(width, height);
    if (n == 0) {
        return components;
    }
    const size_t w = static_cast<size_t>(width);
    // Each mask row widened by one column on both sides.
    ScratchBuffer<uint8_t> widened;
    widened.resize(n);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const uint8_t* in = mask + y * w;
        uint8_t* out = widened.data() + y * w;
        for (size_t x = 0; x < w; ++x) {
            const uint8_t left = x > 0 ? in[x - 1] : 0;
            const uint8_t right = x + 1 < w ? in[x + 1] : 0;
            out[x] = static_cast<uint8_t>(left | in[x] | right);
        }
    }

    std::vector<uint8_t> dilatedRow(w);
    std::vector<Run> above, here;
    std::vector<Node> nodes;
    for (int y = 0; y < height; ++y) {
        const uint8_t* mid = widened.data() + static_cast<size_t>(y) * w;
        const uint8_t* up = y > 0 ? mid - w : nullptr;
        const uint8_t* down = y + 1 < height ? mid + w : nullptr;
        for (size_t x = 0; x < w; ++x) {
            dilatedRow[x] = static_cast<uint8_t>(mid[x] | (up ? up[x] : 0) | (down ? down[x] : 0));
        }
        const uint8_t* maskRow = mask + static_cast<size_t>(y) * w;
        here.clear();
        size_t x = 0;
        while (x < w) {
            if (!dilatedRow[x]) {
                ++x;
                continue;
            }
            const size_t x0 = x;
            int32_t count = 0;
            while (x < w && dilatedRow[x]) {
                count += maskRow[x];
                ++x;
            }
            Node node;
            node.parent = static_cast<int32_t>(nodes.size());
            node.component.bounds = PixelRect{static_cast<int32_t>(x0), y, static_cast<int32_t>(x), y + 1};
            node.component.count = count;
            node.first = int64_t(y) * width + static_cast<int64_t>(x0);
            nodes.push_back(node);
            here.push_back(Run{static_cast<int32_t>(x0), static_cast<int32_t>(x), node.parent});
        }
        // Runs touch when their columns overlap or meet diagonally: prev [a, b) and cur [c, d) with a <= d, c <= b.
        size_t i = 0;
        for (const Run& cur : here) {
            while (i < above.size() && above[i].x1 < cur.x0) {
                ++i;
            }
            for (size_t j = i; j < above.size() && above[j].x0 <= cur.x1; ++j) {
                unite(nodes, cur.node, above[j].node);
            }
        }
        std::swap(above, here);
    }

    std::vector<const Node*> roots;
    for (size_t k = 0; k < nodes.size(); ++k) {
        if (nodes[k].parent == static_cast<int32_t>(k)) {
            roots.push_back(&nodes[k]);
        }
    }
    std::sort(roots.begin(), roots.end(), [](const Node* a, const Node* b) { return a->first < b->first; });
    components.reserve(roots.size());
    for (const Node* r : roots) {
        components.push_back(r->component);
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
