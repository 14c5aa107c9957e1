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
#include "jni_support.h"
#include "winrt/hresult_error.h"

namespace glyphreader {

// UTF-8 of a UTF-16 text for the diagnostic line (unpaired surrogates become U+FFFD).
std::string Utf8Of(const std::u16string& text);

// The line a platform failure prints on standard error.
inline void PrintFailure(const winrt_lite::HresultError& e) {
    std::fprintf(stderr, "Windows OCR failed: 0x%08x %s\n", static_cast<unsigned>(e.hresult()),
                 Utf8Of(e.message()).c_str());
    std::fflush(stderr);
}

template <class E>
bool IsLanguageSupported(JNIEnv* env, jstring languageTag) {
    try {
        E::EnsureThreadApartment();
        const std::string tag = jni::jstringToUtf8(env, languageTag);
        return static_cast<bool>(E::CreateOcrEngine(tag));
    } catch (...) {
        return false;
    }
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
    try {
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
    } catch (const winrt_lite::HresultError& e) {
        PrintFailure(e);
    } catch (...) {
        std::fprintf(stderr, "Windows OCR failed with an unknown native exception\n");
        std::fflush(stderr);
    }
    return nullptr;
}

}  // namespace glyphreader
