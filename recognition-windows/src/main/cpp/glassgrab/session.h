// One capture of one window: the newest-frame hand-over between the system's frame callbacks and the caller
// that waits, the first callback failure, the frame copy and the close steps. The platform is the template
// parameter P (Windows Graphics Capture in the shipped build, a scripted bench in the tests):
//   P::Window, P::Frame (movable; empty when false), P::FrameSource (the sender of a FrameArrived event)
//   P::IsIconic(window), P::RequestRestore(window), P::SleepMs(ms)
//   P::CreateCapture(window) -> P::Capture           item, device, free-threaded pool and capture session
//   P::TryGetNextFrame(source) -> Frame; P::CloseFrame(frame); P::ContentSize(frame) -> Size;
//   P::SurfaceCoversContent(frame, size) -> bool; P::SystemRelativeTime(frame) -> int64
//   P::Capture: poolSize(), subscribeItemClosed(f), subscribeFrameArrived(f), startCapture(),
//     hasItem(), unsubscribeItemClosed(), hasPool(), unsubscribeFrameArrived(), closePool(), hasSession(),
//     closeSession(), recreatePool(size), releaseItemAndDevice()
//   P::Copier: map(frame, width, height) -> mapped image {data(), rowPitch(), unmap()}, release()
// Every failed system call raises winrt_lite::HresultError.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "glassgrab/errors.h"
#include "glassgrab/pixel_copy.h"

namespace glassgrab {

struct Size {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Size& a, const Size& b) { return a.width == b.width && a.height == b.height; }
};

struct CloseResult {
    std::string stage;  // first failed close step, empty when none failed
    int32_t hresult = 0;
};

struct CopiedFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int64_t captureTimeMs = 0;
    int64_t systemRelativeTime = 0;
};

// Deadlines that saturate instead of overflowing the clock for huge timeouts.
inline std::chrono::steady_clock::time_point DeadlineAfter(int64_t ms) {
    using clock = std::chrono::steady_clock;
    const auto now = clock::now();
    const int64_t room = std::chrono::duration_cast<std::chrono::milliseconds>(clock::time_point::max() - now).count();
    if (ms >= room) {
        return clock::time_point::max();
    }
    return now + std::chrono::milliseconds(ms);
}

// A minimised window is asked to restore itself and given 40 polls of 50 ms; others are left alone.
template <class P>
void RestoreMinimizedWindow(typename P::Window window) {
    if (!P::IsIconic(window)) {
        return;
    }
    P::RequestRestore(window);
    for (int poll = 0; poll < 40; ++poll) {
        if (!P::IsIconic(window)) {
            return;
        }
        P::SleepMs(50);
    }
    if (P::IsIconic(window)) {
        throw std::runtime_error(kWindowMinimized);
    }
}

template <class P>
class CaptureSessionState : public std::enable_shared_from_this<CaptureSessionState<P>> {
public:
    using Frame = typename P::Frame;

    explicit CaptureSessionState(typename P::Window window) {
        RestoreMinimizedWindow<P>(window);
        capture_ = P::CreateCapture(window);
        poolSize_ = capture_.poolSize();
    }
    CaptureSessionState(const CaptureSessionState&) = delete;
    CaptureSessionState& operator=(const CaptureSessionState&) = delete;

    ~CaptureSessionState() {
        CloseResult ignored;
        Close(ignored);
    }

    void Start() {
        // The system's delegates hold weak references, so they never keep a session alive.
        std::weak_ptr<CaptureSessionState> weak = this->weak_from_this();
        capture_.subscribeItemClosed([weak] {
            if (auto self = weak.lock()) self->OnItemClosed();
        });
        capture_.subscribeFrameArrived([weak](typename P::FrameSource sender) {
            if (auto self = weak.lock()) self->OnFrameArrived(sender);
        });
        capture_.startCapture();
    }

    void OnItemClosed() { RecordFailure(FailureCategory::WindowNotFound, winrt_lite::kRoClosed); }

    void OnFrameArrived(typename P::FrameSource sender) {
        try {
            Frame frame = P::TryGetNextFrame(sender);
            if (!frame) {
                return;
            }
            std::lock_guard<std::mutex> lock(framesMutex_);
            if (closed_) {
                CloseFrameLocked(frame);
                return;
            }
            while (!pendingFrames_.empty()) {  // only the newest frame waits; older buffers go back to the pool
                Frame older = std::move(pendingFrames_.front());
                pendingFrames_.pop_front();
                CloseFrameLocked(older);
            }
            pendingFrames_.push_back(std::move(frame));
            frameReady_.notify_one();
        } catch (const winrt_lite::HresultError& e) {
            RecordFailure(FailureCategoryForHresult(e.hresult()), e.hresult());
        } catch (const std::bad_alloc&) {
            RecordFailure(FailureCategory::OutOfMemory, winrt_lite::kEOutOfMemory);
        } catch (...) {
            RecordFailure(FailureCategory::CallbackFailed, winrt_lite::kEFail);
        }
    }

    // Stores the first failure and wakes every waiter. Not called with framesMutex held.
    void RecordFailure(FailureCategory category, int32_t hresult) {
        StoreFailure(category, hresult);
        // Passing through framesMutex orders the store before any waiter's next test, so no wake-up is lost.
        { std::lock_guard<std::mutex> lock(framesMutex_); }
        frameReady_.notify_all();
    }

    void Close(CloseResult& result) {
        std::lock_guard<std::mutex> closeLock(closeMutex_);
        result = CloseResult{};
        {
            std::lock_guard<std::mutex> lock(framesMutex_);
            if (closed_) {
                return;
            }
            closed_ = true;
            frameReady_.notify_all();
        }
        auto step = [&result](const char* name, auto&& work) {
            try {
                work();
            } catch (const winrt_lite::HresultError& e) {
                if (result.stage.empty()) result = CloseResult{name, e.hresult()};
            } catch (...) {
                if (result.stage.empty()) result = CloseResult{name, winrt_lite::kEFail};
            }
        };
        if (capture_.hasItem()) step("unsubscribe_item_closed", [&] { capture_.unsubscribeItemClosed(); });
        if (capture_.hasPool()) step("unsubscribe_frame_arrived", [&] { capture_.unsubscribeFrameArrived(); });
        if (capture_.hasPool()) step("frame_pool_close", [&] { capture_.closePool(); });
        if (capture_.hasSession()) step("capture_session_close", [&] { capture_.closeSession(); });

        std::lock_guard<std::mutex> lock(framesMutex_);
        while (!pendingFrames_.empty()) {
            Frame frame = std::move(pendingFrames_.front());
            pendingFrames_.pop_front();
            step("pending_frame_close", [&] { P::CloseFrame(frame); });
        }
        capture_.releaseItemAndDevice();
        copier_.release();
    }

    // Waits up to timeoutMs for the newest frame and copies its content into the sink's array.
    // Sink: uint8_t* acquire(size_t bytes) (raises std::bad_alloc), void commit().
    template <class Sink>
    CopiedFrame NextFrame(int64_t timeoutMs, Sink& sink) {
        const int64_t t = timeoutMs <= 0 ? 1 : timeoutMs;
        auto deadline = DeadlineAfter(t);
        for (;;) {
            Frame frame;
            Size poolSize;
            {
                std::unique_lock<std::mutex> lock(framesMutex_);
                const bool woken = WaitUntil(lock, deadline);
                ThrowIfFailureRecorded();  // a recorded failure wins, even over a queued frame (which stays)
                if (closed_) throw std::runtime_error(kSessionClosed);
                if (!woken || pendingFrames_.empty()) throw std::runtime_error(kFrameTimeout);
                frame = std::move(pendingFrames_.front());
                pendingFrames_.pop_front();
                poolSize = poolSize_;
            }
            const Size content = P::ContentSize(frame);
            if (content.width <= 0 || content.height <= 0) {
                P::CloseFrame(frame);
                continue;  // same deadline
            }
            if (content == poolSize && P::SurfaceCoversContent(frame, content)) {
                return CopyFrameToJava(frame, content, sink);
            }
            P::CloseFrame(frame);
            frame = Frame{};
            RecreateFramePool(content);
            deadline = DeadlineAfter(t);  // the new size gets a full timeout
        }
    }

    bool closed() const {
        std::lock_guard<std::mutex> lock(framesMutex_);
        return closed_;
    }
    size_t pendingFrameCount() const {
        std::lock_guard<std::mutex> lock(framesMutex_);
        return pendingFrames_.size();
    }

private:
    void StoreFailure(FailureCategory category, int32_t hresult) {
        std::lock_guard<std::mutex> lock(failureMutex_);
        if (failureCategory_ == FailureCategory::None) {
            failureHresult_ = hresult;
            failureCategory_ = category;
        }
    }

    bool FailureRecorded() const {
        std::lock_guard<std::mutex> lock(failureMutex_);
        return failureCategory_ != FailureCategory::None;
    }

    void ThrowIfFailureRecorded() const {
        std::lock_guard<std::mutex> lock(failureMutex_);
        if (failureCategory_ != FailureCategory::None) {
            throw std::runtime_error(FailureMessage(failureCategory_, failureHresult_));
        }
    }

    // Called with framesMutex held: a failed close is recorded (the waiters cannot miss it) and the frame dropped.
    void CloseFrameLocked(Frame& frame) {
        try {
            P::CloseFrame(frame);
        } catch (const winrt_lite::HresultError& e) {
            StoreFailure(FailureCategoryForHresult(e.hresult()), e.hresult());
            frameReady_.notify_all();
        } catch (...) {
            StoreFailure(FailureCategory::CallbackFailed, winrt_lite::kEFail);
            frameReady_.notify_all();
        }
        frame = Frame{};
    }

    bool WakeCondition() const { return closed_ || FailureRecorded() || !pendingFrames_.empty(); }

    // Waits in slices of at most an hour, so a saturated deadline never reaches the clock's limits.
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline) {
        using clock = std::chrono::steady_clock;
        while (!WakeCondition()) {
            const auto now = clock::now();
            if (now >= deadline) {
                return WakeCondition();
            }
            const auto slice = deadline - now > std::chrono::hours(1) ? now + std::chrono::hours(1) : deadline;
            frameReady_.wait_until(lock, slice);
        }
        return true;
    }

    void RecreateFramePool(Size size) {
        std::lock_guard<std::mutex> lock(framesMutex_);
        if (closed_) throw std::runtime_error(kPoolOnClosedSession);
        while (!pendingFrames_.empty()) {
            Frame frame = std::move(pendingFrames_.front());
            pendingFrames_.pop_front();
            P::CloseFrame(frame);
        }
        capture_.recreatePool(size);
        poolSize_ = size;
    }

    template <class Sink>
    CopiedFrame CopyFrameToJava(Frame& frame, Size content, Sink& sink) {
        // Close releases what a copy uses, and two copies must not share the staging texture: a copy holds
        // closeMutex (taken before framesMutex, as everywhere) and re-checks that the session is open.
        std::lock_guard<std::mutex> closeLock(closeMutex_);
        {
            std::lock_guard<std::mutex> lock(framesMutex_);
            if (closed_) {
                try {
                    P::CloseFrame(frame);
                } catch (...) {
                }
                throw std::runtime_error(kSessionClosed);
            }
        }
        const int64_t bytes = int64_t{content.width} * 4 * content.height;
        if (bytes > std::numeric_limits<int32_t>::max()) {
            throw std::bad_alloc();  // no Java array can hold it
        }
        auto mapped = copier_.map(frame, content.width, content.height);
        uint8_t* pixels = sink.acquire(static_cast<size_t>(bytes));
        CopyBgraToRgba(mapped.data(), mapped.rowPitch(), content.width, content.height, pixels);
        sink.commit();
        mapped.unmap();

        CopiedFrame out;
        out.width = content.width;
        out.height = content.height;
        out.stride = content.width * 4;
        out.captureTimeMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        out.systemRelativeTime = P::SystemRelativeTime(frame);
        return out;
    }

    typename P::Capture capture_;
    typename P::Copier copier_;
    Size poolSize_;

    mutable std::mutex framesMutex_;
    std::mutex closeMutex_;
    mutable std::mutex failureMutex_;
    std::condition_variable frameReady_;
    std::deque<Frame> pendingFrames_;
    bool closed_ = false;
    FailureCategory failureCategory_ = FailureCategory::None;
    int32_t failureHresult_ = 0;
};

// Constructs and starts a session; a session whose Start fails is released here, and its destructor closes it.
template <class P>
std::shared_ptr<CaptureSessionState<P>> CreateCaptureSession(typename P::Window window) {
    auto session = std::make_shared<CaptureSessionState<P>>(window);
    session->Start();
    return session;
}

}  // namespace glassgrab
