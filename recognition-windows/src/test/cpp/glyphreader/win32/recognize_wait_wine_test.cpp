// The recogniser engine's wait for a recognition, over a scripted operation (Wine registers no recognition
// class): it registers a completion handler that the system can find by the handler's interface id, sleeps
// until the handler runs instead of polling the status, and reports an operation that failed or was cancelled.
#include <windows.h>

#include <objidl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ocr_engine.h"
#include "winrt/parameterized_iid.h"

namespace {

namespace abi = winrt_lite::ocr;
using winrt_lite::ComPtr;

// The handler's interface is parameterized, so its id is computed from the type signature at run
// time. put_Completed queries the handler for this id, which shows whether the engine's handler
// answers to the id the signature yields.
GUID handlerId() {
    return winrt_lite::ToWindowsGuid(winrt_lite::ParameterizedInterfaceId(abi::kOcrResultCompletedHandlerSignature));
}

// IUnknown with a count, IInspectable's three as not implemented.
#define FAKE_INSPECTABLE                                                                   \
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }                           \
    ULONG STDMETHODCALLTYPE Release() override {                                           \
        const ULONG left = --refs;                                                         \
        if (left == 0) delete this;                                                        \
        return left;                                                                       \
    }                                                                                      \
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }        \
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; } \
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }    \
    std::atomic<ULONG> refs{1};

// Carries nothing but a text. A new result starts with one reference, which GetResults passes on
// to its caller.
struct FakeResult final : abi::IOcrResult {
    FAKE_INSPECTABLE
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE get_Lines(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TextAngle(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Text(HSTRING* value) override {
        // The length 2 counts UTF-16 units: 'A' and U+2660. The second lies outside ASCII, so a
        // conversion that narrows the units would show in the comparison. Creating the string
        // needs the runtime, which is why the first test asserts that it is available.
        return winrt_lite::runtime().createString(L"A\u2660", 2, value);
    }
};

// Finishes with `final_` after `delayMs` on a thread of its own, or at once inside put_Completed when
// `delayMs` is negative.
struct FakeOperation final : abi::IOcrResultOperation, abi::IAsyncInfo {
    // One set of overrides serves both bases, so references taken through the operation or through
    // IAsyncInfo land in the same count.
    FAKE_INSPECTABLE
    abi::AsyncStatus final_ = abi::AsyncStatus::Completed;
    int delayMs = 0;
    // Atomic because the finisher thread writes it while the thread inside Recognize may read it.
    std::atomic<abi::AsyncStatus> status{abi::AsyncStatus::Started};
    std::atomic<int> statusReads{0};
    bool handlerAnswersItsId = false;
    bool handlerIsAgile = false;
    std::thread finisher;

    // Answers for IAsyncInfo alone. The cast matters: each of the two bases has its own vtable
    // pointer, so the address handed out must be that of the IAsyncInfo part and not that of the
    // whole object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(abi::IAsyncInfo)) {
            *out = static_cast<abi::IAsyncInfo*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Probes the handler for its own id and for IAgileObject, then arranges the completion. The
    // probes come first because a negative delay runs the handler before this method returns.
    HRESULT STDMETHODCALLTYPE put_Completed(abi::IOcrResultCompletedHandler* handler) override {
        void* probe = nullptr;
        handlerAnswersItsId = SUCCEEDED(handler->QueryInterface(handlerId(), &probe));
        // A successful query added a reference, which is given back here; only the yes or no
        // answer is kept.
        if (probe) handler->Release();
        handlerIsAgile = SUCCEEDED(handler->QueryInterface(__uuidof(IAgileObject), &probe));
        if (probe) handler->Release();
        // The finisher may call the handler after put_Completed has returned, so the operation
        // needs a reference of its own until then; `finish` drops it after Invoke.
        handler->AddRef();
        auto finish = [this, handler] {
            // Set before Invoke: the handler wakes the waiting thread, whose status read must
            // already find the final value instead of Started.
            status = final_;
            handler->Invoke(this, final_);
            handler->Release();
        };
        // Here the completion arrives before the engine has begun to wait, so a wait that misses
        // an earlier signal would hang.
        if (delayMs < 0) {
            finish();
        } else {
            // The thread holds a bare `this` without a reference. Scripted keeps the operation
            // alive and joins the thread before letting go of it.
            finisher = std::thread([this, finish] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                finish();
            });
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Completed(abi::IOcrResultCompletedHandler**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetResults(abi::IOcrResult** result) override {
        *result = new FakeResult;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Id(UINT32*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Status(abi::AsyncStatus* value) override {
        ++statusReads;
        *value = status;
        return S_OK;
    }
    // Gives the same code whatever the outcome. The Error case expects exactly this value, while
    // the Canceled case expects 0x800704C7, so a cancellation reported with this code would fail
    // the test.
    HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) override {
        *code = static_cast<HRESULT>(0x80070491);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Cancel() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }
};

struct FakeEngine final : abi::IOcrEngine {
    FAKE_INSPECTABLE
    ComPtr<FakeOperation> operation;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE RecognizeAsync(abi::ISoftwareBitmap*, abi::IOcrResultOperation** result) override {
        // The caller gets a reference of its own, apart from the one that the engine keeps in
        // `operation`. The bitmap is not looked at, so Scripted can pass an empty one.
        operation->AddRef();
        *result = operation.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_RecognizerLanguage(abi::ILanguage**) override { return E_NOTIMPL; }
};

// Wires one operation into a fake engine and keeps hold of both, so that a test can read the
// operation's counters after the recognition. New objects start at one reference, hence attach.
struct Scripted {
    ComPtr<FakeOperation> operation = ComPtr<FakeOperation>::attach(new FakeOperation);
    ComPtr<abi::IOcrEngine> engine;

    Scripted(abi::AsyncStatus status, int delayMs) {
        operation->final_ = status;
        operation->delayMs = delayMs;
        auto* fake = new FakeEngine;
        fake->operation = operation;
        engine = ComPtr<abi::IOcrEngine>::attach(fake);
    }
    // The destructor body runs before the members release their references, so the finisher is
    // done with the operation by the time it can be deleted. The join is also needed because
    // destroying a joinable std::thread ends the process.
    ~Scripted() {
        if (operation->finisher.joinable()) operation->finisher.join();
    }
    std::optional<std::u16string> recognize() { return glyphreader::WindowsOcrEngine::Recognize(engine, {}); }
};

TEST(RecognizeWait, SleepsUntilTheCompletionHandlerRuns) {
    ASSERT_TRUE(winrt_lite::runtime().available()) << "the result text needs the runtime's string functions";
    // -1 completes inside put_Completed, 0 races the finisher against the start of the wait, and
    // 60 leaves the engine waiting for a while.
    for (int delayMs : {-1, 0, 60}) {
        SCOPED_TRACE(delayMs);
        Scripted s(abi::AsyncStatus::Completed, delayMs);
        EXPECT_EQ(s.recognize(), std::u16string(u"A\u2660"));
        EXPECT_TRUE(s.operation->handlerAnswersItsId);
        EXPECT_TRUE(s.operation->handlerIsAgile);
        // A polling loop would read Started at least once during the 60 ms run and so bring the
        // count above 1.
        EXPECT_EQ(s.operation->statusReads.load(), 1) << "the status is read once, after the handler ran";
    }
}

TEST(RecognizeWait, FailedAndCancelledOperationsRaise) {
    struct Case {
        abi::AsyncStatus status;
        int32_t hresult;
    } cases[] = {{abi::AsyncStatus::Error, static_cast<int32_t>(0x80070491)},
                 {abi::AsyncStatus::Canceled, static_cast<int32_t>(HRESULT_FROM_WIN32(ERROR_CANCELLED))}};
    for (const Case& c : cases) {
        // With 20 ms the outcome comes from the finisher thread, yet the error must be raised on
        // the thread that called recognize.
        Scripted s(c.status, 20);
        try {
            s.recognize();
            ADD_FAILURE() << "no error raised";
        } catch (const winrt_lite::HresultError& e) {
            EXPECT_EQ(e.hresult(), c.hresult);
        }
    }
}

}  // namespace
