// The recogniser engine of the shipped build: Windows.Media.Ocr over SoftwareBitmap, through our own
// interface declarations and the runtime entry points resolved at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "winrt/ocr_abi.h"
#include "winrt/runtime.h"

namespace glyphreader {

struct WindowsOcrEngine {
    using Ocr = winrt_lite::ComPtr<winrt_lite::ocr::IOcrEngine>;

    class Bitmap;
    class Buffer {
    public:
        uint8_t* data() const { return data_; }
        uint32_t capacity() const { return capacity_; }
        int64_t startIndex() const { return plane_.StartIndex; }
        int64_t planeStride() const { return plane_.Stride; }

    private:
        friend class Bitmap;
        // The reference goes before the locked buffer: releasing both ends the lock.
        winrt_lite::ComPtr<winrt_lite::ocr::IBitmapBuffer> locked_;
        winrt_lite::ComPtr<winrt_lite::ocr::IMemoryBufferReference> reference_;
        uint8_t* data_ = nullptr;
        uint32_t capacity_ = 0;
        winrt_lite::ocr::BitmapPlaneDescription plane_{};
    };

    class Bitmap {
    public:
        Buffer lockForWrite();
        winrt_lite::ComPtr<winrt_lite::ocr::ISoftwareBitmap> bitmap;
    };

    static void EnsureThreadApartment();
    static Ocr CreateOcrEngine(const std::string& utf8Tag);
    static Bitmap CreateBitmap(int32_t width, int32_t height);
    static std::optional<std::u16string> Recognize(const Ocr& engine, const Bitmap& bitmap);
};

using Engine = WindowsOcrEngine;

}  // namespace glyphreader
