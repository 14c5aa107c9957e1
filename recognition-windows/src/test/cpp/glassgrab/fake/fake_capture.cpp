/*
 * Plays the capture platform from a script, so that the capture code can run without real windows
 * or a graphics device. Tests set windows and failures on the one shared Bench; the FakePlatform
 * functions read them and throw HresultError at the steps named there. CreateCapture registers a
 * Source with the bench, and through it a test queues frames and raises events while the code
 * under test takes the frames out. The bench and each Source have their own mutex, and event
 * handlers run on the thread that raises the event, with the source's lock released.
 */
#include "fake_capture.h"

#include <cstring>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace fakecap {

using winrt_lite::HresultError;

// PixelAt(3, 5) is 0x85030506, which MakeFrame stores as the bytes 06 05 03 85, so swapped
// channels or a shifted row show up in a comparison.
uint32_t PixelAt(int32_t x, int32_t y) {
    // Distinct bytes per channel and position: A = 0x80 | y, R = x, G = y, B = x ^ y.
    const uint32_t a = 0x80u | (uint32_t(y) & 0x7F), r = uint32_t(x) & 0xFF, g = uint32_t(y) & 0xFF,
                   b = (uint32_t(x) ^ uint32_t(y)) & 0xFF;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Fills the whole surface, also the part outside the content. rowPitch must be at least
// surface.width * 4, or rows would overlap and the last one would run past the buffer.
FrameRef MakeFrame(Size content, Size surface, uint32_t rowPitch, int64_t systemRelativeTime) {
    auto f = std::make_shared<FrameData>();
    f->content = content;
    f->surface = surface;
    f->rowPitch = rowPitch;
    f->systemRelativeTime = systemRelativeTime;
    f->bgra.assign(size_t(rowPitch) * size_t(surface.height), 0xEE);  // padding bytes are never copied
    for (int32_t y = 0; y < surface.height; ++y) {
        for (int32_t x = 0; x < surface.width; ++x) {
            const uint32_t p = PixelAt(x, y);
            uint8_t* d = f->bgra.data() + size_t(y) * rowPitch + size_t(x) * 4;
            d[0] = uint8_t(p);        // B
            d[1] = uint8_t(p >> 8);   // G
            d[2] = uint8_t(p >> 16);  // R
            d[3] = uint8_t(p >> 24);  // A
        }
    }
    return f;
}

Bench& bench() {
    static Bench b;
    return b;
}

// Drops only the bench's own references: a Source still held by a capture lives on, but newest()
// no longer finds it.
void Bench::reset() {
    std::lock_guard<std::mutex> lock(mutex);
    apartmentHresult = 0;
    supported = true;
    supportHresult = 0;
    windows.clear();
    failures.clear();
    sources.clear();
    restoreRequests = 0;
    sleeps = 0;
    itemSize = Size{64, 32};
    mapsActive = 0;
    copyOverlaps = 0;
    mapDelayUs = 0;
}

// Returns 0 for a step without a script. The entry is not used up, so a scripted step fails each
// time until the entry is removed.
int32_t Bench::failureAt(const std::string& step) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = failures.find(step);
    return it == failures.end() ? 0 : it->second;
}

std::shared_ptr<Source> Bench::newest() {
    std::lock_guard<std::mutex> lock(mutex);
    return sources.empty() ? nullptr : sources.back();
}

namespace {

// Takes the bench mutex through failureAt, so it must not be called with that mutex held.
void failIfScripted(const std::string& step) {
    if (const int32_t hr = bench().failureAt(step)) {
        throw HresultError(hr);
    }
}

// Does not lock: callers hold the bench mutex and use the pointer only while they do, since a
// change to the list could invalidate it.
FakeWindow* findWindow(uint64_t handle) {
    for (FakeWindow& w : bench().windows) {
        if (w.handle == handle) return &w;
    }
    return nullptr;
}

}  // namespace

// ---- source ----

void Source::deliver(FrameRef frame) {
    std::function<void(Source*)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pool_.push_back(std::move(frame));
        handler = onArrived_;
    }
    // Called on a copy after the lock is released, because a handler that takes the frame goes
    // through takeFrame, which locks the same mutex. Without a handler the frame simply waits in
    // the pool.
    if (handler) handler(this);
}

// Raises the event without adding a frame, so a handler may find the pool empty.
void Source::raiseFrameArrived() {
    std::function<void(Source*)> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = onArrived_;
    }
    if (handler) handler(this);
}

void Source::closeItem() {
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = onClosed_;
    }
    if (handler) handler();
}

FrameRef Source::takeFrame() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pool_.empty()) return nullptr;
    FrameRef f = std::move(pool_.front());
    pool_.pop_front();
    return f;
}

void Source::setHandlers(std::function<void()> closed, std::function<void(Source*)> arrived) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty function leaves the handler in place, so the two subscriptions, each passing one,
    // do not wipe out each other. Removal goes through the clear functions.
    if (closed) onClosed_ = std::move(closed);
    if (arrived) onArrived_ = std::move(arrived);
}

// Stops later events only; a closeItem that has already copied the handler can still call it.
void Source::clearItemClosed() {
    std::lock_guard<std::mutex> lock(mutex_);
    onClosed_ = nullptr;
}

void Source::clearFrameArrived() {
    std::lock_guard<std::mutex> lock(mutex_);
    onArrived_ = nullptr;
}

// ---- capture ----

void FakePlatform::Capture::subscribeItemClosed(std::function<void()> f) {
    failIfScripted("subscribe_item_closed");
    source->setHandlers(std::move(f), nullptr);
}
void FakePlatform::Capture::subscribeFrameArrived(std::function<void(Source*)> f) {
    failIfScripted("subscribe_frame_arrived");
    source->setHandlers(nullptr, std::move(f));
}
void FakePlatform::Capture::startCapture() {
    failIfScripted("start_capture");
    source->started = true;
}
void FakePlatform::Capture::unsubscribeItemClosed() {
    // Removed before the scripted failure, so no new event reaches the handler even when the step
    // reports an error.
    source->clearItemClosed();
    failIfScripted("unsubscribe_item_closed");
}
void FakePlatform::Capture::unsubscribeFrameArrived() {
    source->clearFrameArrived();
    failIfScripted("unsubscribe_frame_arrived");
}
void FakePlatform::Capture::closePool() {
    source->poolClosed = true;  // released even when the close fails
    failIfScripted("frame_pool_close");
}
void FakePlatform::Capture::closeSession() {
    source->sessionClosed = true;
    // Lets a test act in the middle of a close, before the scripted failure is thrown.
    if (source->onCloseSession) source->onCloseSession();
    failIfScripted("capture_session_close");
}
void FakePlatform::Capture::recreatePool(glassgrab::Size size) {
    // A failed recreate leaves the pool size and the count unchanged.
    failIfScripted("recreate");
    source->poolSize = size;
    ++source->recreates;
}
void FakePlatform::Capture::releaseItemAndDevice() {
    // The source is null in a Capture that has been moved from.
    if (source) source->released = true;
}

FakePlatform::Mapped FakePlatform::Copier::map(Frame& frame, int32_t width, int32_t height) {
    failIfScripted("map");
    const FrameData& f = *frame.ref;
    if (f.surface.width < width || f.surface.height < height) {
        throw std::runtime_error(glassgrab::kSurfaceSmaller);
    }
    // The old value is tested: a map made while another is still counted sees 1 and adds an
    // overlap.
    if (bench().mapsActive++ > 0) ++bench().copyOverlaps;
    Mapped mapped(f.bgra.data(), f.rowPitch);
    // Holds the map open for longer, so that copies which are not serialised have time to collide.
    if (const int us = bench().mapDelayUs.load()) std::this_thread::sleep_for(std::chrono::microseconds(us));
    return mapped;
}

// ---- statics ----

int32_t FakePlatform::EnterApartment() {
    std::lock_guard<std::mutex> lock(bench().mutex);
    return bench().apartmentHresult;
}

bool FakePlatform::IsSupported() {
    std::lock_guard<std::mutex> lock(bench().mutex);
    // A scripted error wins over the supported flag.
    if (bench().supportHresult != 0) throw HresultError(bench().supportHresult);
    return bench().supported;
}

bool FakePlatform::IsWindow(uint64_t value) {
    std::lock_guard<std::mutex> lock(bench().mutex);
    const FakeWindow* w = findWindow(value);
    return w != nullptr && w->exists;
}

bool FakePlatform::IsIconic(Window window) {
    std::lock_guard<std::mutex> lock(bench().mutex);
    const FakeWindow* w = findWindow(window);
    return w != nullptr && w->minimized;
}

void FakePlatform::RequestRestore(Window window) {
    std::lock_guard<std::mutex> lock(bench().mutex);
    ++bench().restoreRequests;
    // The request is counted even if the window is unknown or refuses to be restored.
    if (FakeWindow* w = findWindow(window); w != nullptr && w->restores) w->minimized = false;
}

void FakePlatform::SleepMs(int) {
    std::lock_guard<std::mutex> lock(bench().mutex);
    ++bench().sleeps;
}

// Runs the steps in a fixed order and registers the source only after the last one has passed, so
// newest() cannot return one from a failed open. The locks are kept short because failIfScripted
// takes the same mutex.
FakePlatform::Capture FakePlatform::CreateCapture(Window window) {
    failIfScripted("create_item");
    failIfScripted("create_device");
    auto source = std::make_shared<Source>();
    source->window = window;
    {
        std::lock_guard<std::mutex> lock(bench().mutex);
        source->poolSize = bench().itemSize;
    }
    failIfScripted("create_pool");
    failIfScripted("create_session");
    {
        std::lock_guard<std::mutex> lock(bench().mutex);
        bench().sources.push_back(source);
    }
    Capture c;
    c.source = std::move(source);
    return c;
}

FakePlatform::Frame FakePlatform::TryGetNextFrame(Source* source) {
    failIfScripted("try_get_next_frame");
    // An empty pool gives a Frame with a null ref; the functions below read through ref and need a
    // real frame.
    return Frame{source->takeFrame()};
}

void FakePlatform::CloseFrame(Frame& frame) {
    // Counted before the throw, so a close that fails still shows as made.
    ++frame.ref->closes;
    if (frame.ref->closeHresult != 0) throw HresultError(frame.ref->closeHresult);
}

glassgrab::Size FakePlatform::ContentSize(Frame& frame) {
    failIfScripted("content_size");
    return frame.ref->content;
}

bool FakePlatform::SurfaceCoversContent(Frame& frame, glassgrab::Size content) {
    // Compared as unsigned, so a negative content size such as -1 becomes 4294967295 and counts as
    // not covered.
    return uint32_t(frame.ref->surface.width) >= uint32_t(content.width) &&
           uint32_t(frame.ref->surface.height) >= uint32_t(content.height);
}

int64_t FakePlatform::SystemRelativeTime(Frame& frame) { return frame.ref->systemRelativeTime; }

}  // namespace fakecap
