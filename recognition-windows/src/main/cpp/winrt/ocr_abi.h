// Our declarations of the text-recognition, imaging, language and memory-buffer interfaces we call (MinGW
// ships none). Vtable order is the system's: IUnknown 0-2, IInspectable 3-5, then the slots written beside.
#pragma once

#include <windows.h>
#include <inspectable.h>
#include <eventtoken.h>

#include <cstdint>

namespace winrt_lite::ocr {

// Four bytes a pixel in the order blue, green, red, alpha, so a tightly packed row takes 4 x width
// bytes.
constexpr int32_t kBitmapPixelFormatBgra8 = 87;
constexpr int32_t kBitmapAlphaModeIgnore = 2;
// The `mode` for LockBuffer when the pixels are to be filled in.
constexpr int32_t kBitmapBufferAccessWrite = 2;

// The underlying type is fixed because the value is passed by value to Invoke and written through
// a pointer by get_Status; both expect 32 bits. Started is the only state that is not final.
enum class AsyncStatus : int32_t { Started = 0, Completed = 1, Canceled = 2, Error = 3 };

// Row y begins at byte StartIndex + y * Stride, and Stride may exceed the pixel bytes. With Width
// 101 in Bgra8 a row holds 404 bytes; if Stride is 416, row 2 begins 832 bytes after StartIndex,
// and copying rows back to back would skew the image.
struct BitmapPlaneDescription {
    int32_t StartIndex;
    int32_t Width;
    int32_t Height;
    int32_t Stride;
};

struct ILanguage : IInspectable {};  // opaque: only handed on to the engine

struct ILanguageFactory : IInspectable {
    // `tag` is a BCP-47 name such as "en-US". The string stays the caller's to delete; the
    // returned language is the caller's to release.
    virtual HRESULT STDMETHODCALLTYPE CreateLanguage(HSTRING tag, ILanguage** result) = 0;  // 6
};

struct IMemoryBufferReference : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Capacity(UINT32* value) = 0;  // 6
    // 7 add_Closed, 8 remove_Closed are not called
};

// Queried from the locked IBitmapBuffer, which does not derive from it here. The path to the
// pixels is LockBuffer, IMemoryBuffer, CreateReference, IMemoryBufferByteAccess, GetBuffer.
struct IMemoryBuffer : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateReference(IMemoryBufferReference** reference) = 0;  // 6
};

struct IMemoryBufferByteAccess : IUnknown {
    // Hands out a bare pointer with no reference of its own: it is valid only while the
    // IMemoryBufferReference it came from is open. `capacity` is in bytes and bounds all planes
    // together.
    virtual HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** value, UINT32* capacity) = 0;  // 3
};

struct IBitmapBuffer : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetPlaneCount(int32_t* value) = 0;                                      // 6
    // Bgra8 is a single interleaved plane, so its description is at index 0.
    virtual HRESULT STDMETHODCALLTYPE GetPlaneDescription(int32_t index, BitmapPlaneDescription* value) = 0;  // 7
};

// The getters and DPI methods keep LockBuffer at slot 15; removing an uncalled one would redirect
// the calls after it.
struct ISoftwareBitmap : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_BitmapPixelFormat(int32_t* value) = 0;             // 6
    virtual HRESULT STDMETHODCALLTYPE get_BitmapAlphaMode(int32_t* value) = 0;               // 7
    virtual HRESULT STDMETHODCALLTYPE get_PixelWidth(int32_t* value) = 0;                    // 8
    virtual HRESULT STDMETHODCALLTYPE get_PixelHeight(int32_t* value) = 0;                   // 9
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(boolean* value) = 0;                    // 10
    virtual HRESULT STDMETHODCALLTYPE put_DpiX(double value) = 0;                            // 11
    virtual HRESULT STDMETHODCALLTYPE get_DpiX(double* value) = 0;                           // 12
    virtual HRESULT STDMETHODCALLTYPE put_DpiY(double value) = 0;                            // 13
    virtual HRESULT STDMETHODCALLTYPE get_DpiY(double* value) = 0;                           // 14
    // The bitmap stays locked until the buffer and references made from it are closed or released,
    // which has to happen before the bitmap is handed to the recogniser.
    virtual HRESULT STDMETHODCALLTYPE LockBuffer(int32_t mode, IBitmapBuffer** buffer) = 0;  // 15
};

struct ISoftwareBitmapFactory : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Create(int32_t format, int32_t width, int32_t height,
                                             ISoftwareBitmap** result) = 0;  // 6
    // `alpha` comes after the sizes, and all four inputs are int32_t, so swapped arguments compile
    // without complaint.
    virtual HRESULT STDMETHODCALLTYPE CreateWithAlpha(int32_t format, int32_t width, int32_t height, int32_t alpha,
                                                      ISoftwareBitmap** result) = 0;  // 7
};

struct IOcrResult : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Lines(IInspectable** value) = 0;      // 6
    // The angle is a boxed value, null when none was detected, hence the IInspectable pointer.
    virtual HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable** value) = 0;  // 7
    // The caller deletes the returned HSTRING. A null HSTRING is the empty string, not an error.
    virtual HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) = 0;             // 8
};

struct IOcrResultOperation;

// AsyncOperationCompletedHandler<OcrResult>, which we implement: the system asks for it by the id derived
// from its type signature (kOcrResultCompletedHandlerSignature, see winrt/parameterized_iid.h).
struct IOcrResultCompletedHandler : IUnknown {
    // Can arrive on a thread other than the one that started the operation, and also for Canceled
    // and Error, so check `status` before calling GetResults.
    virtual HRESULT STDMETHODCALLTYPE Invoke(IOcrResultOperation* operation, AsyncStatus status) = 0;  // 3
};
// The IID is a hash of this exact text, so a changed character or an added space gives another id.
// The first GUID is the generic handler's, the second the default interface of OcrResult, equal to
// the IOcrResult id declared below.
inline constexpr const char* kOcrResultCompletedHandlerSignature =
    "pinterface({fcdcf02c-e5d8-4478-915a-4d90b74b83a5};"
    "rc(Windows.Media.Ocr.OcrResult;{9bd235b2-175b-3d6a-92e2-388c206e2f63}))";

// IAsyncOperation<OcrResult>: called only through the pointer RecognizeAsync returns, so its own
// signature-derived IID is never needed.
struct IOcrResultOperation : IInspectable {
    // Can be set only once per operation. If the operation has already finished, the handler is
    // still invoked, possibly before this call returns.
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IOcrResultCompletedHandler* handler) = 0;   // 6
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IOcrResultCompletedHandler** handler) = 0;  // 7
    // Valid only after completion; called earlier it returns a failure instead of waiting.
    virtual HRESULT STDMETHODCALLTYPE GetResults(IOcrResult** result) = 0;                      // 8
};

// Queried from the operation object for its state and control.
struct IAsyncInfo : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) = 0;               // 6
    virtual HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) = 0;  // 7
    // Two codes are in play: the return value says whether the query worked, `code` why the
    // operation failed.
    virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) = 0;     // 8
    // Only a request: the operation may still end as Completed.
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;                         // 9
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;                          // 10
};

struct IOcrEngine : IInspectable {
    // Returns once the work is started, so its HRESULT covers the start only; later failures come
    // through the operation's status.
    virtual HRESULT STDMETHODCALLTYPE RecognizeAsync(ISoftwareBitmap* bitmap, IOcrResultOperation** result) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(ILanguage** value) = 0;                              // 7
};

struct IOcrEngineStatics : IInspectable {
    // Upper limit in pixels for either side of the bitmap; a larger image has to be scaled down or
    // split before RecognizeAsync.
    virtual HRESULT STDMETHODCALLTYPE get_MaxImageDimension(UINT32* value) = 0;                             // 6
    virtual HRESULT STDMETHODCALLTYPE get_AvailableRecognizerLanguages(IInspectable** value) = 0;           // 7
    virtual HRESULT STDMETHODCALLTYPE IsLanguageSupported(ILanguage* language, boolean* result) = 0;        // 8
    // An unavailable language gives success with a null engine, so test the pointer as well as the
    // HRESULT.
    virtual HRESULT STDMETHODCALLTYPE TryCreateFromLanguage(ILanguage* language, IOcrEngine** result) = 0;  // 9
};

constexpr const char16_t* kLanguageClass = u"Windows.Globalization.Language";
constexpr const char16_t* kOcrEngineClass = u"Windows.Media.Ocr.OcrEngine";
constexpr const char16_t* kSoftwareBitmapClass = u"Windows.Graphics.Imaging.SoftwareBitmap";

}  // namespace winrt_lite::ocr

// Needed for each interface that is asked for through __uuidof. ILanguage has no entry because it
// arrives already typed from CreateLanguage, and the completed handler's id is derived from its
// signature instead.
__CRT_UUID_DECL(winrt_lite::ocr::ILanguageFactory, 0x9b0252ac, 0x0c27, 0x44f8, 0xb7, 0x92, 0x97, 0x93, 0xfb, 0x66, 0xc6,
                0x3e)
__CRT_UUID_DECL(winrt_lite::ocr::IMemoryBufferReference, 0xfbc4dd29, 0x245b, 0x11e4, 0xaf, 0x98, 0x68, 0x94, 0x23, 0x26,
                0x0c, 0xf8)
__CRT_UUID_DECL(winrt_lite::ocr::IMemoryBuffer, 0xfbc4dd2a, 0x245b, 0x11e4, 0xaf, 0x98, 0x68, 0x94, 0x23, 0x26, 0x0c,
                0xf8)
__CRT_UUID_DECL(winrt_lite::ocr::IMemoryBufferByteAccess, 0x5b0d3235, 0x4dba, 0x4d44, 0x86, 0x5e, 0x8f, 0x1d, 0x0e,
                0x4f, 0xd0, 0x4d)
__CRT_UUID_DECL(winrt_lite::ocr::IBitmapBuffer, 0xa53e04c4, 0x399c, 0x438c, 0xb2, 0x8f, 0xa6, 0x3a, 0x6b, 0x83, 0xd1,
                0xa1)
__CRT_UUID_DECL(winrt_lite::ocr::ISoftwareBitmap, 0x689e0708, 0x7eef, 0x483f, 0x96, 0x3f, 0xda, 0x93, 0x88, 0x18, 0xe0,
                0x73)
__CRT_UUID_DECL(winrt_lite::ocr::ISoftwareBitmapFactory, 0xc99feb69, 0x2d62, 0x4d47, 0xa6, 0xb3, 0x4f, 0xdb, 0x6a, 0x07,
                0xfd, 0xf8)
__CRT_UUID_DECL(winrt_lite::ocr::IOcrResult, 0x9bd235b2, 0x175b, 0x3d6a, 0x92, 0xe2, 0x38, 0x8c, 0x20, 0x6e, 0x2f, 0x63)
__CRT_UUID_DECL(winrt_lite::ocr::IAsyncInfo, 0x00000036, 0x0000, 0x0000, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
__CRT_UUID_DECL(winrt_lite::ocr::IOcrEngine, 0x5a14bc41, 0x5b76, 0x3140, 0xb6, 0x80, 0x88, 0x25, 0x56, 0x26, 0x83, 0xac)
__CRT_UUID_DECL(winrt_lite::ocr::IOcrEngineStatics, 0x5bffa85a, 0x3384, 0x3540, 0x99, 0x40, 0x69, 0x91, 0x20, 0xd4,
                0x28, 0xa8)
