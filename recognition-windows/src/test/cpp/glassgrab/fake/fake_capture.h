// A scripted stand-in for Windows Graphics Capture, for the linux build and the C++ tests: windows to list,
// a support answer, failures at named steps, and per capture a frame pool that a test (or a producer
// thread) fills, with FrameArrived and Closed raised on the caller's thread. Everything it was asked is
// recorded. Process-wide, like the system it replaces.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "glassgrab/session.h"
#include "glassgrab/window_list.h"
#include "winrt/hresult_error.h"

namespace fakecap {

using glassgrab::Size;

struct FrameData {
    Size content;
    Size surface;
    uint32_t rowPitch = 0;
    std::vector<uint8_t> bgra;  // surface.height rows of rowPitch bytes
    int64_t systemRelativeTime = 0;
    int32_t closeHresult = 0;  // raised by Close when not 0
    std::atomic<int> closes{0};
};
using FrameRef = std::shared_ptr<FrameData>;

// A frame whose surface is `surface`, content `content`, pixel (x, y) = B,G,R,A of PixelAt(x, y).
FrameRef MakeFrame(Size content, Size surface, uint32_t rowPitch, int64_t systemRelativeTime = 0);
uint32_t PixelAt(int32_t x, int32_t y);  // 0xAARRGGBB

class Source;

struct FakeWindow {
    uint64_t handle = 0;
    bool visible = true;
    bool cloaked = false;
    uint32_t exStyle = 0;
    uint32_t processId = 2;  // the host is process 1
    std::u16string title;
    glassgrab::WindowRect rect{0, 0, 100, 100};
    std::u16string processName;
    bool minimized = false;
    bool restores = true;  // a restore request ends the minimised state
    bool exists = true;
};

struct Bench {
    std::mutex mutex;
    int32_t apartmentHresult = 0;
    bool supported = true;
    int32_t supportHresult = 0;  // the support test itself fails with this when not 0
    std::vector<FakeWindow> windows;
    std::map<std::string, int32_t> failures;  // step name -> HRESULT raised there
    std::vector<std::shared_ptr<Source>> sources;
    int restoreRequests = 0;
    int sleeps = 0;
    Size itemSize{64, 32};
    // A copy that overlaps another copy or the release of the copy resources counts here; a mapping is held
    // for mapDelayUs so that overlaps have room to happen.
    std::atomic<int> mapsActive{0};
    std::atomic<int> copyOverlaps{0};
    std::atomic<int> mapDelayUs{0};

    void reset();
    int32_t failureAt(const std::string& step);
    std::shared_ptr<Source> newest();
};
Bench& bench();

// One capture's item, frame pool and session.
class Source {
public:
    uint64_t window = 0;
    Size poolSize;
    std::atomic<bool> started{false}, poolClosed{false}, sessionClosed{false}, released{false};
    std::atomic<int> recreates{0};
    std::function<void()> onCloseSession;  // run by the session close, when set

    // Puts a frame into the pool and raises FrameArrived on this thread.
    void deliver(FrameRef frame);
    // Raises FrameArrived without a frame in the pool.
    void raiseFrameArrived();
    void closeItem();

    FrameRef takeFrame();
    void setHandlers(std::function<void()> closed, std::function<void(Source*)> arrived);
    void clearItemClosed();
    void clearFrameArrived();

private:
    std::mutex mutex_;
    std::deque<FrameRef> pool_;
    std::function<void()> onClosed_;
    std::function<void(Source*)> onArrived_;
};

// The platform seam of the capture core and the boundary, over the bench.
struct FakePlatform {
    using Window = uint64_t;
    using FrameSource = Source*;

    struct Frame {
        FrameRef ref;
        explicit operator bool() const { return ref != nullptr; }
    };

    class Capture {
    public:
        std::shared_ptr<Source> source;
        glassgrab::Size poolSize() const { return source->poolSize; }
        void subscribeItemClosed(std::function<void()> f);
        void subscribeFrameArrived(std::function<void(Source*)> f);
        void startCapture();
        bool hasItem() const { return source && !source->released; }
        bool hasPool() const { return source && !source->poolClosed; }
        bool hasSession() const { return source && !source->sessionClosed; }
        void unsubscribeItemClosed();
        void unsubscribeFrameArrived();
        void closePool();
        void closeSession();
        void recreatePool(glassgrab::Size size);
        void releaseItemAndDevice();
    };

    class Mapped {
    public:
        Mapped(const uint8_t* data, uint32_t pitch) : data_(data), pitch_(pitch) {}
        Mapped(Mapped&& other) noexcept : data_(other.data_), pitch_(other.pitch_), mapped_(other.mapped_) {
            other.mapped_ = false;
        }
        Mapped(const Mapped&) = delete;
        ~Mapped() { unmap(); }
        const uint8_t* data() const { return data_; }
        size_t rowPitch() const { return pitch_; }
        void unmap() {
            if (mapped_) {
                mapped_ = false;
                --bench().mapsActive;
            }
        }

    private:
        const uint8_t* data_;
        uint32_t pitch_;
        bool mapped_ = true;
    };

    class Copier {
    public:
        Mapped map(Frame& frame, int32_t width, int32_t height);
        void release() {
            if (bench().mapsActive.load() > 0) ++bench().copyOverlaps;
        }
    };

    class Windows {
    public:
        using Handle = uint64_t;
        template <class F>
        void forEachTopLevel(F&& f) {
            std::vector<FakeWindow> list;
            {
                std::lock_guard<std::mutex> lock(bench().mutex);
                list = bench().windows;
            }
            for (const FakeWindow& w : list) {
                current_[w.handle] = w;
                f(w.handle);
            }
        }
        bool isVisible(Handle h) { return current_[h].visible; }
        bool isCloaked(Handle h) { return current_[h].cloaked; }
        uint32_t extendedStyle(Handle h) { return current_[h].exStyle; }
        uint32_t ownerProcessId(Handle h) { return current_[h].processId; }
        uint32_t currentProcessId() { return 1; }
        std::u16string title(Handle h) { return current_[h].title; }
        bool rect(Handle h, glassgrab::WindowRect& r) {
            r = current_[h].rect;
            return true;
        }
        std::u16string processImageName(Handle h) { return glassgrab::ExecutableNameFromPath(current_[h].processName); }
        uint64_t handleValue(Handle h) { return h; }
        bool captureSupported() { return FakePlatform::IsSupported(); }

    private:
        std::map<uint64_t, FakeWindow> current_;
    };

    static int32_t EnterApartment();
    static bool IsSupported();
    static bool IsWindow(uint64_t value);
    static Window WindowFromValue(uint64_t value) { return value; }
    static bool IsIconic(Window window);
    static void RequestRestore(Window window);
    static void SleepMs(int ms);
    static Capture CreateCapture(Window window);
    static Frame TryGetNextFrame(Source* source);
    static void CloseFrame(Frame& frame);
    static glassgrab::Size ContentSize(Frame& frame);
    static bool SurfaceCoversContent(Frame& frame, glassgrab::Size content);
    static int64_t SystemRelativeTime(Frame& frame);
};

}  // namespace fakecap
