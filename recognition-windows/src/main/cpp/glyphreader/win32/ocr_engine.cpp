/*
 * Recognises the text of a bitmap with the system's OCR classes and makes their asynchronous call
 * a blocking one. A thread enters its apartment first, then an engine is made for the language and
 * a bitmap is filled under a write lock, which has to end before recognition starts. Failed
 * platform calls are raised as errors, while an unsupported language or a missing result comes
 * back as an empty value. Between calls only the per-thread apartment flag and the handler's
 * interface id are kept.
 */
#include "ocr_engine.h"

#include <vector>

#include "win32/owners.h"
#include "winrt/agile_object.h"
#include "winrt/parameterized_iid.h"

namespace glyphreader {

namespace abi = winrt_lite::ocr;
using winrt_lite::as;
using winrt_lite::check;
using winrt_lite::ComPtr;
using winrt_lite::HString;

namespace {
// COM apartments belong to threads, hence one flag for each. It is set only after a successful
// entry, so a failed one is tried again on the next call.
thread_local bool apartmentEntered = false;

// The id of a parameterised interface is derived from its type signature; the static computes it
// once, on first use, even when several threads arrive together.
const GUID& completedHandlerId() {
    static const GUID id =
        winrt_lite::ToWindowsGuid(winrt_lite::ParameterizedInterfaceId(abi::kOcrResultCompletedHandlerSignature));
    return id;
}

// The operation's completion handler: sets an event the caller waits on. The system calls it on a thread of
// its own; the event lives as long as the last reference.
class CompletionEvent final : public winrt_lite::AgileObject<CompletionEvent, abi::IOcrResultCompletedHandler> {
public:
    // Manual reset and initially unset: a completion that comes before the wait leaves the event
    // set, so the wait returns at once instead of missing it.
    CompletionEvent() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (!event_) winrt_lite::raise(HRESULT_FROM_WIN32(GetLastError()));
    }

    static const GUID& InterfaceId() { return completedHandlerId(); }

    // Success, error and cancellation all wake the waiter alike; Recognize then reads the outcome
    // from the operation itself.
    HRESULT STDMETHODCALLTYPE Invoke(abi::IOcrResultOperation*, abi::AsyncStatus) override {
        SetEvent(event_.get());
        return S_OK;
    }

    HANDLE event() const { return event_.get(); }

private:
    win32::ScopedHandle event_;
};

}  // namespace

void WindowsOcrEngine::EnsureThreadApartment() {
    if (apartmentEntered) return;
    const HRESULT hr = winrt_lite::enterMultithreadedApartment();
    // A thread already in a single-threaded apartment counts as entered: COM is usable there.
    if (SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE) {
        apartmentEntered = true;
        return;
    }
    winrt_lite::raise(hr);
}

WindowsOcrEngine::Ocr WindowsOcrEngine::CreateOcrEngine(const std::string& utf8Tag) {
    std::u16string tag;
    if (!utf8Tag.empty()) {
        // The first call only measures. The length is passed explicitly, so n counts no terminator
        // and the tag gets exactly n units. If the conversion yields nothing, the tag stays empty
        // and is still handed to CreateLanguage.
        const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Tag.data(), static_cast<int>(utf8Tag.size()), nullptr, 0);
        if (n > 0) {
            std::vector<wchar_t> wide(static_cast<size_t>(n));
            MultiByteToWideChar(CP_UTF8, 0, utf8Tag.data(), static_cast<int>(utf8Tag.size()), wide.data(), n);
            tag.assign(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
        }
    }
    auto languages = winrt_lite::activationFactory<abi::ILanguageFactory>(abi::kLanguageClass);
    HString name(tag);
    ComPtr<abi::ILanguage> language;
    check(languages->CreateLanguage(name.get(), language.put()));
    auto engines = winrt_lite::activationFactory<abi::IOcrEngineStatics>(abi::kOcrEngineClass);
    boolean supported = 0;
    check(engines->IsLanguageSupported(language.get(), &supported));
    Ocr engine;
    // An unsupported language leaves the pointer null, which callers test as "no engine" rather
    // than as a failure.
    if (supported) {
        check(engines->TryCreateFromLanguage(language.get(), engine.put()));
    }
    return engine;
}

WindowsOcrEngine::Bitmap WindowsOcrEngine::CreateBitmap(int32_t width, int32_t height) {
    auto factory = winrt_lite::activationFactory<abi::ISoftwareBitmapFactory>(abi::kSoftwareBitmapClass);
    Bitmap b;
    check(factory->CreateWithAlpha(abi::kBitmapPixelFormatBgra8, width, height, abi::kBitmapAlphaModeIgnore,
                                   b.bitmap.put()));
    return b;
}

WindowsOcrEngine::Buffer WindowsOcrEngine::Bitmap::lockForWrite() {
    Buffer buffer;
    // The pointer from GetBuffer is valid only while the reference is held, so the lock and the
    // reference are stored in the returned Buffer beside it.
    check(bitmap->LockBuffer(abi::kBitmapBufferAccessWrite, buffer.locked_.put()));
    auto memory = as<abi::IMemoryBuffer>(buffer.locked_);
    check(memory->CreateReference(buffer.reference_.put()));
    auto bytes = as<abi::IMemoryBufferByteAccess>(buffer.reference_);
    BYTE* data = nullptr;
    UINT32 capacity = 0;
    check(bytes->GetBuffer(&data, &capacity));
    buffer.data_ = data;
    buffer.capacity_ = capacity;
    // Bgra8 keeps its pixels in a single plane, number 0. Its stride may exceed width x 4, so rows
    // must be stepped by the stride.
    check(buffer.locked_->GetPlaneDescription(0, &buffer.plane_));
    return buffer;
}

std::optional<std::u16string> WindowsOcrEngine::Recognize(const Ocr& engine, const Bitmap& bitmap) {
    ComPtr<abi::IOcrResultOperation> operation;
    check(engine->RecognizeAsync(bitmap.bitmap.get(), operation.put()));
    auto info = as<abi::IAsyncInfo>(operation);
    // An operation already finished calls the handler at once, from put_Completed.
    auto completion = ComPtr<CompletionEvent>::attach(new CompletionEvent);
    // The local reference keeps the handler and its event alive through the wait, whatever the
    // operation does with its own.
    check(operation->put_Completed(completion.get()));
    if (WaitForSingleObject(completion->event(), INFINITE) != WAIT_OBJECT_0) {
        winrt_lite::raise(HRESULT_FROM_WIN32(GetLastError()));
    }
    // The event says only that the operation ended, not how, so the status is read before any
    // result is asked for.
    abi::AsyncStatus status = abi::AsyncStatus::Started;
    check(info->get_Status(&status));
    if (status == abi::AsyncStatus::Error) {
        HRESULT code = E_FAIL;
        check(info->get_ErrorCode(&code));
        winrt_lite::raise(code);
    }
    if (status == abi::AsyncStatus::Canceled) {
        // A cancelled operation is reported as the Win32 code 1223 wrapped in an HRESULT,
        // 0x800704C7.
        winrt_lite::raise(HRESULT_FROM_WIN32(ERROR_CANCELLED));
    }
    ComPtr<abi::IOcrResult> result;
    check(operation->GetResults(result.put()));
    // No result object gives nullopt, while a result without text gives an empty string;
    // RecognizeRgba turns both into null.
    if (!result) return std::nullopt;
    HString text;
    check(result->get_Text(text.put()));
    return text.text();
}

}  // namespace glyphreader
