// First stage of the card ROI detector: the glyph-colour mask with its integral image, the connected
// components of the 3 x 3 dilated mask, and the candidate filter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tableseer/preprocess/records.h"
#include "prepared_templates.h"

namespace tableseer {

constexpr size_t kMaxRoiCandidates = 64;

// True for the glyph's colour (inclusive bounds, signed differences).
bool isDragonColor(int r, int g, int b);

// A buffer of n elements left uninitialised: every element is written before it is read, and a frame-sized
// buffer should not be cleared only to be overwritten. Its storage only grows: a buffer that is used again
// for regions of the same size or smaller touches no fresh pages.
template <class T>
class ScratchBuffer {
public:
    void resize(size_t n) {
        if (n > capacity_) {
            data_.reset(new T[n]);
            capacity_ = n;
        }
        size_ = n;
    }
    // Like resize, but storage that has to grow is zeroed once, so that its pages are present from then on
    // however little of it a call writes.
    void resizeTouched(size_t n) {
        if (n > capacity_) {
            data_.reset(new T[n]());
            capacity_ = n;
        }
        size_ = n;
    }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    size_t size() const { return size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    std::unique_ptr<T[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// The colour mask of a region and its (width + 1) x (height + 1) integral image.
struct ColorMask {
    int width = 0;
    int height = 0;
    int64_t setPixels = 0;
    ScratchBuffer<uint8_t> mask;
    ScratchBuffer<int32_t> integral;

    // Mask pixels in columns x..x+w-1 and rows y..y+h-1; the caller keeps the rectangle inside the region.
    int32_t boxSum(int x, int y, int w, int h) const {
        const size_t row = static_cast<size_t>(width) + 1;
        const size_t top = static_cast<size_t>(y) * row;
        const size_t bottom = static_cast<size_t>(y + h) * row;
        return integral[bottom + static_cast<size_t>(x + w)] + integral[top + static_cast<size_t>(x)] -
               integral[top + static_cast<size_t>(x + w)] - integral[bottom + static_cast<size_t>(x)];
    }
    bool at(int x, int y) const { return mask[static_cast<size_t>(y) * static_cast<size_t>(width) + x] != 0; }
};

// Builds the mask and the integral image of width x height ARGB pixels (alpha ignored) in one pass.
void buildColorMask(const int32_t* pixels, int width, int height, ColorMask& out);

// The detector's form of the mask: the mask bytes and its set pixels, with whether each row holds a set pixel in
// `rowAny`; the integral image is sized for the region but filled only where a search needs it.
void buildColorMaskRows(const int32_t* pixels, int width, int height, ColorMask& out, std::vector<uint8_t>& rowAny);

// Integral entries of columns rect.left..rect.right and rows rect.top..rect.bottom counted from the rectangle's
// top-left corner, so that boxSum is exact for every box inside the rectangle; the rectangle lies in the region.
void fillIntegralWithin(ColorMask& mask, const PixelRect& rect);

struct MaskComponent {
    PixelRect bounds;   // on the dilated mask
    int32_t count = 0;  // pixels of the undilated mask inside the component
};

// Components of the 8-connected 3 x 3 dilated mask, in discovery order (row-major scan).
std::vector<MaskComponent> findMaskComponents(const uint8_t* mask, int width, int height);
std::vector<MaskComponent> findMaskComponents(const ColorMask& mask);
// The same into `out` (emptied first), with the rows that hold a set pixel from `rowAny`.
void findMaskComponents(const ColorMask& mask, const std::vector<uint8_t>& rowAny, std::vector<MaskComponent>& out);

// The candidate filter with the given prepared templates (sorted by height).
bool isRoiCandidate(const MaskComponent& component, const std::vector<GlyphTemplate>& prepared);
// The same with the process-wide prepared table, which it builds when a component first reaches the height test.
bool isRoiCandidate(const MaskComponent& component);

// The passing components, largest count first (stable), at most kMaxRoiCandidates of them.
std::vector<MaskComponent> selectRoiCandidates(const std::vector<MaskComponent>& components);
void selectRoiCandidates(const std::vector<MaskComponent>& components, std::vector<MaskComponent>& out);

}  // namespace tableseer
