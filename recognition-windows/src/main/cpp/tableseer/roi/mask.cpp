#include "mask.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tableseer/union_find.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Sixteen pixels at a time in bytes. A bound lo <= v <= hi is tested as (v - lo) mod 256 <= hi - lo, unsigned.
// For a channel that is exact; for a difference of two channels it is exact under the rule's channel bounds,
// which keep every difference minus its lower bound inside -255..255 and away from the wrapped range.
inline __m128i atMost(__m128i v, int limit) {
    return _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(static_cast<char>(limit))), v);
}
inline __m128i within(__m128i v, int lo, int hi) {
    return atMost(_mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo))), hi - lo);
}
inline __m128i rule16(const ColorRule& c, __m128i r, __m128i g, __m128i b, __m128i spread, __m128i rg, __m128i rb,
                      __m128i gb) {
    __m128i m = _mm_and_si128(within(r, c.rMin, c.rMax), within(g, c.gMin, c.gMax));
    m = _mm_and_si128(m, _mm_and_si128(atMost(b, c.bMax), atMost(spread, c.spreadMax)));
    m = _mm_and_si128(m, _mm_and_si128(within(rg, c.rgMin, c.rgMax), within(rb, c.rbMin, c.rbMax)));
    return _mm_and_si128(m, within(gb, c.gbMin, c.gbMax));
}
// The channel bounds of the two rules joined: a pixel outside them matches neither.
// clang-format off
constexpr ColorRule kLoose{std::min(kRules[0].rMin, kRules[1].rMin), std::max(kRules[0].rMax, kRules[1].rMax),
                           std::min(kRules[0].gMin, kRules[1].gMin), std::max(kRules[0].gMax, kRules[1].gMax),
                           std::max(kRules[0].bMax, kRules[1].bMax), 0, 0, 0, 0, 0, 0, 0};
// clang-format on

// Byte `shift / 8` of sixteen ARGB pixels.
inline __m128i channel(const __m128i* v, int shift) {
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i a = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(v[0], shift), byte),
                                      _mm_and_si128(_mm_srli_epi32(v[1], shift), byte));
    const __m128i b = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(v[2], shift), byte),
                                      _mm_and_si128(_mm_srli_epi32(v[3], shift), byte));
    return _mm_packus_epi16(a, b);
}
#endif

// The mask bytes (0 or 1) of n ARGB pixels; returns how many are set.
int32_t maskRow(const int32_t* line, size_t n, uint8_t* out) {
    int32_t count = 0;
    size_t x = 0;
#if defined(__SSE2__)
    __m128i counts = _mm_setzero_si128();
    for (; x + 16 <= n; x += 16) {
        __m128i v[4];
        for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x + 4 * k));
        const __m128i r = channel(v, 16);
        const __m128i g = channel(v, 8);
        const __m128i b = channel(v, 0);
        // The channel bounds that either rule needs first: most groups of pixels of a region fail them all.
        const __m128i loose =
            _mm_and_si128(_mm_and_si128(within(r, kLoose.rMin, kLoose.rMax), within(g, kLoose.gMin, kLoose.gMax)),
                          atMost(b, kLoose.bMax));
        if (_mm_movemask_epi8(loose) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_setzero_si128());
            continue;
        }
        const __m128i spread = _mm_sub_epi8(_mm_max_epu8(_mm_max_epu8(r, g), b), _mm_min_epu8(_mm_min_epu8(r, g), b));
        const __m128i rg = _mm_sub_epi8(r, g);
        const __m128i rb = _mm_sub_epi8(r, b);
        const __m128i gb = _mm_sub_epi8(g, b);
        const __m128i hit = _mm_or_si128(rule16(kRules[0], r, g, b, spread, rg, rb, gb),
                                         rule16(kRules[1], r, g, b, spread, rg, rb, gb));
        const __m128i bits = _mm_and_si128(hit, _mm_set1_epi8(1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), bits);
        counts = _mm_add_epi64(counts, _mm_sad_epu8(bits, _mm_setzero_si128()));
    }
    count = _mm_cvtsi128_si32(counts) + _mm_cvtsi128_si32(_mm_srli_si128(counts, 8));
#endif
    for (; x < n; ++x) {
        const uint32_t argb = static_cast<uint32_t>(line[x]);
        const uint8_t bit = dragonColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF) ? 1 : 0;
        out[x] = bit;
        count += bit;
    }
    return count;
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
        const int32_t set = maskRow(line, static_cast<size_t>(width), maskLine);
        here[0] = 0;
        if (set == 0) {
            // Most rows of a region hold no glyph colour: their integral row is the one above.
            std::memcpy(here + 1, above + 1, static_cast<size_t>(width) * sizeof(int32_t));
            continue;
        }
        int32_t running = 0;
        for (int x = 0; x < width; ++x) {
            running += maskLine[x];
            here[x + 1] = above[x + 1] + running;
        }
    }
    out.setPixels = out.integral[static_cast<size_t>(height) * row + static_cast<size_t>(width)];
}

void buildColorMaskRows(const int32_t* pixels, int width, int height, ColorMask& out, std::vector<uint8_t>& rowAny) {
    out.width = width;
    out.height = height;
    out.mask.resize(areaOf(width, height));
    out.integral.resizeTouched(areaOf(int64_t(width) + 1, int64_t(height) + 1));
    rowAny.resize(static_cast<size_t>(height));
    int64_t set = 0;
    for (int y = 0; y < height; ++y) {
        const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(width);
        const int32_t count = maskRow(pixels + offset, static_cast<size_t>(width), out.mask.data() + offset);
        rowAny[static_cast<size_t>(y)] = count != 0 ? 1 : 0;
        set += count;
    }
    out.setPixels = set;
}

void fillIntegralWithin(ColorMask& mask, const PixelRect& rect) {
    const size_t row = static_cast<size_t>(mask.width) + 1;
    const size_t left = static_cast<size_t>(rect.left);
    const size_t span = static_cast<size_t>(rect.right - rect.left);
    int32_t* first = mask.integral.data() + static_cast<size_t>(rect.top) * row + left;
    std::fill(first, first + span + 1, 0);
    for (int y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* line = mask.mask.data() + static_cast<size_t>(y) * static_cast<size_t>(mask.width) + left;
        const int32_t* above = mask.integral.data() + static_cast<size_t>(y) * row + left;
        int32_t* here = mask.integral.data() + static_cast<size_t>(y + 1) * row + left;
        int32_t running = 0;
        here[0] = 0;
        for (size_t x = 0; x < span; ++x) {
            running += line[x];
            here[x + 1] = above[x + 1] + running;
        }
    }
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

void unite(std::vector<Node>& nodes, int32_t a, int32_t b) {
    uniteKeepingFirst(nodes, a, b, [](Node& keep, const Node& gone) {
        keep.component.count += gone.component.count;
        keep.component.bounds.left = std::min(keep.component.bounds.left, gone.component.bounds.left);
        keep.component.bounds.top = std::min(keep.component.bounds.top, gone.component.bounds.top);
        keep.component.bounds.right = std::max(keep.component.bounds.right, gone.component.bounds.right);
        keep.component.bounds.bottom = std::max(keep.component.bounds.bottom, gone.component.bounds.bottom);
    });
}

// Working storage of the component search, kept per thread: it grows to the largest region seen and stays,
// so that repeated searches touch no fresh pages.
struct ComponentScratch {
    std::vector<uint8_t> rowAny;
    std::vector<uint8_t> columnOr;
    std::vector<uint8_t> dilatedRow;
    std::vector<Run> above;
    std::vector<Run> here;
    std::vector<Node> nodes;
};

ComponentScratch& componentScratch() {
    thread_local ComponentScratch scratch;
    return scratch;
}

// The components are found run by run: the 3 x 3 dilation is the OR of three rows of the mask widened by
// one column each way, the runs of a row join the runs of the row above that touch them (8-neighbourhood),
// and a union-find keeps each component's bounds and mask count. The result is the same as a flood fill
// from every unreached pixel in row-major order, components numbered by their first pixel. `rowAny[y]` tells
// whether mask row y holds a set pixel: a dilated row with none of its three mask rows set has no runs.
void componentsOfMask(const uint8_t* mask, int width, int height, ComponentScratch& scratch,
                      std::vector<MaskComponent>& components) {
    components.clear();
    const size_t w = static_cast<size_t>(width);
    const std::vector<uint8_t>& rowAny = scratch.rowAny;
    std::vector<uint8_t>& columnOr = scratch.columnOr;
    std::vector<uint8_t>& dilatedRow = scratch.dilatedRow;
    std::vector<Run>& above = scratch.above;
    std::vector<Run>& here = scratch.here;
    std::vector<Node>& nodes = scratch.nodes;
    columnOr.resize(w);
    dilatedRow.resize(w);
    above.clear();
    here.clear();
    nodes.clear();
    for (int y = 0; y < height; ++y) {
        here.clear();
        const bool upAny = y > 0 && rowAny[static_cast<size_t>(y) - 1] != 0;
        const bool downAny = y + 1 < height && rowAny[static_cast<size_t>(y) + 1] != 0;
        if (!upAny && rowAny[static_cast<size_t>(y)] == 0 && !downAny) {
            std::swap(above, here);
            continue;
        }
        // The OR of the three mask rows, then widened by one column each way.
        const uint8_t* mid = mask + static_cast<size_t>(y) * w;
        uint8_t* v = columnOr.data();
        std::memcpy(v, mid, w);
        if (upAny) {
            const uint8_t* up = mid - w;
            for (size_t x = 0; x < w; ++x) v[x] |= up[x];
        }
        if (downAny) {
            const uint8_t* down = mid + w;
            for (size_t x = 0; x < w; ++x) v[x] |= down[x];
        }
        uint8_t* d = dilatedRow.data();
        if (w == 1) {
            d[0] = v[0];
        } else {
            d[0] = static_cast<uint8_t>(v[0] | v[1]);
            for (size_t x = 1; x + 1 < w; ++x) d[x] = static_cast<uint8_t>(v[x - 1] | v[x] | v[x + 1]);
            d[w - 1] = static_cast<uint8_t>(v[w - 2] | v[w - 1]);
        }
        const uint8_t* maskRow = mid;
        size_t x = 0;
        while (x < w) {
            // Eight clear bytes at a time, then byte by byte up to the next set one.
            uint64_t word = 0;
            while (x + 8 <= w && (std::memcpy(&word, d + x, sizeof word), word == 0)) {
                x += 8;
            }
            while (x < w && !d[x]) {
                ++x;
            }
            if (x >= w) {
                break;
            }
            const size_t x0 = x;
            int32_t count = 0;
            while (x < w && d[x]) {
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

    // Nodes are made in row-major order of their first pixel, and a root keeps its component's earliest first
    // pixel: the roots in node order are the components in discovery order.
    for (size_t k = 0; k < nodes.size(); ++k) {
        if (nodes[k].parent == static_cast<int32_t>(k)) {
            components.push_back(nodes[k].component);
        }
    }
}

}  // namespace

std::vector<MaskComponent> findMaskComponents(const uint8_t* mask, int width, int height) {
    std::vector<MaskComponent> components;
    const size_t n = areaOf(width, height);
    if (n == 0) {
        return components;
    }
    ComponentScratch& scratch = componentScratch();
    const size_t w = static_cast<size_t>(width);
    scratch.rowAny.resize(static_cast<size_t>(height));
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const uint8_t* line = mask + y * w;
        uint8_t any = 0;
        for (size_t x = 0; x < w; ++x) any |= line[x];
        scratch.rowAny[y] = any;
    }
    componentsOfMask(mask, width, height, scratch, components);
    return components;
}

void findMaskComponents(const ColorMask& mask, const std::vector<uint8_t>& rowAny, std::vector<MaskComponent>& out) {
    out.clear();
    if (mask.setPixels == 0) {
        return;  // nothing to dilate
    }
    ComponentScratch& scratch = componentScratch();
    scratch.rowAny.assign(rowAny.begin(), rowAny.end());
    componentsOfMask(mask.mask.data(), mask.width, mask.height, scratch, out);
}

std::vector<MaskComponent> findMaskComponents(const ColorMask& mask) {
    std::vector<MaskComponent> components;
    if (mask.setPixels == 0) {
        return components;  // nothing to dilate: spare the working buffers
    }
    ComponentScratch& scratch = componentScratch();
    const size_t row = static_cast<size_t>(mask.width) + 1;
    const size_t last = static_cast<size_t>(mask.width);
    const int32_t* integral = mask.integral.data();
    scratch.rowAny.resize(static_cast<size_t>(mask.height));
    for (size_t y = 0; y < static_cast<size_t>(mask.height); ++y) {
        scratch.rowAny[y] = integral[(y + 1) * row + last] != integral[y * row + last] ? 1 : 0;
    }
    componentsOfMask(mask.mask.data(), mask.width, mask.height, scratch, components);
    return components;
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

void selectRoiCandidates(const std::vector<MaskComponent>& components, std::vector<MaskComponent>& out) {
    out.clear();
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
}

std::vector<MaskComponent> selectRoiCandidates(const std::vector<MaskComponent>& components) {
    std::vector<MaskComponent> out;
    selectRoiCandidates(components, out);
    return out;
}

}  // namespace tableseer
