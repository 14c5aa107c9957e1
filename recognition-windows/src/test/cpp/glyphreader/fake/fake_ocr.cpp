/*
 * Stands in for the OCR engine: it hands out bitmaps backed by plain memory, records the tags and
 * pixels it is given, and answers or fails as the bench tells it to. A call enters the apartment,
 * creates an engine and a bitmap, fills the locked buffer and then asks for recognition. Settings
 * and recordings share one bench for the whole process, so they carry over between tests until
 * reset.
 */
#include <cstdio>

#include "ocr_engine.h"
#include "winrt/hresult_error.h"

namespace glyphreader {

OcrBench& ocrBench() {
    static OcrBench bench;
    return bench;
}

// The plane's offset and extra stride start out non-zero on purpose: code that ignores either one
// writes its pixels to the wrong place.
void OcrBench::reset() {
    std::lock_guard<std::mutex> lock(mutex);
    languages = {"en-US"};
    apartmentHresult = languageHresult = recognizeHresult = 0;
    noResult = false;
    text.reset();
    onRecognize = nullptr;
    startIndex = 8;
    strideExtra = 16;
    capacityShortBy = 0;
    apartmentEntries = 0;
    tags.clear();
    width = height = 0;
    bgra.clear();
}

void FakeOcrEngine::EnsureThreadApartment() {
    std::lock_guard<std::mutex> lock(ocrBench().mutex);
    ++ocrBench().apartmentEntries;
    if (ocrBench().apartmentHresult) throw winrt_lite::HresultError(ocrBench().apartmentHresult);
}

FakeOcrEngine::Ocr FakeOcrEngine::CreateOcrEngine(const std::string& tag) {
    std::lock_guard<std::mutex> lock(ocrBench().mutex);
    // Recorded before the failure below is thrown, so a test sees the tag even when creation
    // fails.
    ocrBench().tags.push_back(tag);
    if (ocrBench().languageHresult) {
        throw winrt_lite::HresultError(ocrBench().languageHresult, u"The language tag is not valid.");
    }
    // An unknown tag is no error here; the engine returned is merely marked as missing.
    return Ocr{ocrBench().languages.count(tag) > 0};
}

FakeOcrEngine::Bitmap FakeOcrEngine::CreateBitmap(int32_t width, int32_t height) {
    std::lock_guard<std::mutex> lock(ocrBench().mutex);
    Bitmap b;
    b.width = width;
    b.height = height;
    b.start = ocrBench().startIndex;
    b.stride = int64_t{width} * 4 + ocrBench().strideExtra;
    // Holds the offset and the full padded rows: 50 x 5 with the defaults takes 8 + 216 x 5 = 1088
    // bytes.
    b.memory.assign(size_t(b.start + b.stride * height), 0xCD);
    return b;
}

FakeOcrEngine::Buffer FakeOcrEngine::Bitmap::lockForWrite() {
    Buffer buffer;
    buffer.data_ = memory.data();
    // Only the reported capacity shrinks; the memory keeps its full size. The buffer points into
    // the bitmap, which must outlive it.
    buffer.capacity_ = uint32_t(memory.size()) - uint32_t(ocrBench().capacityShortBy);
    buffer.start_ = start;
    buffer.stride_ = stride;
    return buffer;
}

std::optional<std::u16string> FakeOcrEngine::Recognize(const Ocr&, const Bitmap& bitmap) {
    // Called before the lock is taken, because the mutex is not recursive and a hook that used the
    // bench's locking functions would deadlock.
    if (ocrBench().onRecognize) ocrBench().onRecognize();
    std::lock_guard<std::mutex> lock(ocrBench().mutex);
    OcrBench& b = ocrBench();
    b.width = bitmap.width;
    b.height = bitmap.height;
    b.bgra.clear();
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* row = bitmap.memory.data() + bitmap.start + bitmap.stride * y;
        b.bgra.insert(b.bgra.end(), row, row + int64_t{bitmap.width} * 4);
    }
    // The pixels are already recorded by now, even for a failure. A failure wins over a missing
    // result, which wins over a set text, even an empty one.
    if (b.recognizeHresult) throw winrt_lite::HresultError(b.recognizeHresult);
    if (b.noResult) return std::nullopt;
    if (b.text) return b.text;
    char derived[64];  // size and the first pixel as B,G,R,A
    // Reads the first pixel, so the bitmap must not be empty.
    std::snprintf(derived, sizeof derived, "%dx%d %02X%02X%02X%02X", bitmap.width, bitmap.height, b.bgra[0], b.bgra[1],
                  b.bgra[2], b.bgra[3]);
    return std::u16string(derived, derived + std::char_traits<char>::length(derived));
}

}  // namespace glyphreader
