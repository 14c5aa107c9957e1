// The recogniser engine of the linux build and the C++ tests: a stand-in that records the tag and the
// bitmap it was handed (so a test sees exactly which pixels reached it) and answers a text derived from
// the bitmap. Its bitmap plane has a start offset and a padded stride, like the real one may.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace glyphreader {

struct OcrBench {
    std::mutex mutex;
    std::set<std::string> languages{"en-US"};
    int32_t apartmentHresult = 0;  // raised by the apartment entry when not 0
    int32_t languageHresult = 0;   // raised by the language creation when not 0
    int32_t recognizeHresult = 0;
    bool noResult = false;
    std::optional<std::u16string> text;  // the answer instead of the derived one
    int32_t startIndex = 8;
    int32_t strideExtra = 16;
    int32_t capacityShortBy = 0;
    int apartmentEntries = 0;
    std::vector<std::string> tags;  // every tag asked for
    // The last bitmap recognised, as w' x h' BGRA pixels (plane padding removed).
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bgra;
    std::function<void()> onRecognize;  // run as recognition starts, when set

    void reset();
};
OcrBench& ocrBench();

struct FakeOcrEngine {
    struct Ocr {
        bool valid = false;
        explicit operator bool() const { return valid; }
    };
    class Buffer {
    public:
        uint8_t* data() const { return data_; }
        uint32_t capacity() const { return capacity_; }
        int64_t startIndex() const { return start_; }
        int64_t planeStride() const { return stride_; }

    private:
        friend struct FakeOcrEngine;
        uint8_t* data_ = nullptr;
        uint32_t capacity_ = 0;
        int64_t start_ = 0, stride_ = 0;
    };
    struct Bitmap {
        int32_t width = 0, height = 0;
        int64_t start = 0, stride = 0;
        std::vector<uint8_t> memory;
        Buffer lockForWrite();
    };

    static void EnsureThreadApartment();
    static Ocr CreateOcrEngine(const std::string& utf8Tag);
    static Bitmap CreateBitmap(int32_t width, int32_t height);
    static std::optional<std::u16string> Recognize(const Ocr& engine, const Bitmap& bitmap);
};

using Engine = FakeOcrEngine;

}  // namespace glyphreader
