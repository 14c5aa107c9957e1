// The two natives' bodies over the recogniser engine E (Windows.Media.Ocr in the shipped build, a stand-in
// engine in the linux build):
//   E::EnsureThreadApartment()                    raises winrt_lite::HresultError
//   E::CreateOcrEngine(utf8Tag) -> E::Ocr          empty (false) when the language has no engine
//   E::CreateBitmap(w, h) -> E::Bitmap             Bgra8, alpha ignored
//   bitmap.lockForWrite() -> buffer with data(), capacity(), startIndex(), planeStride(); released at scope end
//   E::Recognize(ocr, bitmap) -> std::optional<std::u16string>   nothing when there is no result
#pragma once

#include <jni.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "glyphreader/crop.h"
#include "glyphreader/utf8.h"
#include "jni_support.h"
#include "winrt/hresult_error.h"

namespace glyphreader {

// The line a platform failure prints on standard error.
inline void PrintFailure(const winrt_lite::HresultError& e) {
    std::fprintf(stderr, "Windows OCR failed: %s %s\n",
                 winrt_lite::FormatHresult(e.hresult(), winrt_lite::HexDigits::Lower).c_str(),
                 Utf8Of(e.message()).c_str());
    std::fflush(stderr);
}

// The recogniser's failures: a platform error prints its line, any other error the unknown-exception line.
struct RecognizeFailures {
    void platform(JNIEnv*, const winrt_lite::HresultError& e) const { PrintFailure(e); }
    void unknown(JNIEnv*) const {
        std::fprintf(stderr, "Windows OCR failed with an unknown native exception\n");
        std::fflush(stderr);
    }
};

// The language test reports nothing: any failure reads as unsupported.
struct Unsupported {
    void unknown(JNIEnv*) const {}
};

template <class E>
bool IsLanguageSupported(JNIEnv* env, jstring languageTag) {
    return jni::guarded(env, Unsupported{}, false, [&] {
        E::EnsureThreadApartment();
        const std::string tag = jni::jstringToUtf8(env, languageTag);
        return static_cast<bool>(E::CreateOcrEngine(tag));
    });
}

template <class E>
jstring RecognizeRgba(JNIEnv* env, jbyteArray rgba, jint width, jint height, jint stride, jint x, jint y, jint w,
                      jint h, jstring languageTag) {
    if (rgba == nullptr || width <= 0 || height <= 0 || int64_t{stride} < int64_t{width} * 4) return nullptr;
    const Crop crop = ClampCrop(width, height, x, y, w, h);
    if (crop.empty()) return nullptr;
    if (!FrameArgumentsValid(env->GetArrayLength(rgba), width, height, stride)) return nullptr;

    jni::ReadOnlyElements<jbyteArray> pixels(env, rgba);
    if (!pixels) return nullptr;
    return jni::guarded(env, RecognizeFailures{}, jstring{nullptr}, [&]() -> jstring {
        E::EnsureThreadApartment();
        const std::string tag = jni::jstringToUtf8(env, languageTag);
        auto ocr = E::CreateOcrEngine(tag);
        if (!ocr) return nullptr;
        auto bitmap = E::CreateBitmap(crop.w, crop.h);
        {
            auto buffer = bitmap.lockForWrite();
            const int64_t need = int64_t{crop.h} * buffer.planeStride() + buffer.startIndex();
            if (buffer.data() == nullptr || int64_t{buffer.capacity()} < need) return nullptr;
            CopyCropToBgra(reinterpret_cast<const uint8_t*>(pixels.data()), stride, crop,
                           buffer.data() + buffer.startIndex(), buffer.planeStride());
        }
        pixels.release();  // given back before the recognition starts, never copied back

        const std::optional<std::u16string> text = E::Recognize(ocr, bitmap);
        if (!text || text->empty() || jni::pending(env)) return nullptr;
        return jni::newStringUtf16(env, *text);
    });
}

}  // namespace glyphreader
