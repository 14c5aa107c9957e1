/*
 * Drives the capture session state through the fake platform, from creation through frame delivery
 * and NextFrame to Close. Frames are delivered on the calling thread, so most cases need no
 * waiting; those about wake-ups, deadlines and overlapping copies add threads of their own.
 * Failures are scripted by step name on the process-wide bench, which has to be reset between
 * tests because they all share it. A small registry test at the end covers the numbering of stored
 * objects.
 */
#include "glassgrab/session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "fake_capture.h"
#include "jni_support.h"

namespace glassgrab {
namespace {

using fakecap::bench;
using fakecap::FakePlatform;
using fakecap::MakeFrame;
using Session = CaptureSessionState<FakePlatform>;
using namespace std::chrono_literals;

// Receives the pixels of NextFrame. The pointer from acquire is good only until the next acquire,
// which may reallocate the vector, and commits shows how often a copy was declared complete.
struct VectorSink {
    std::vector<uint8_t> bytes;
    int commits = 0;
    uint8_t* acquire(size_t n) {
        bytes.assign(n, 0);
        return bytes.data();
    }
    void commit() { ++commits; }
};

// Gives each test a clean bench with one window, a running session and that session's source. The
// source is held by shared pointer, so a test can still inspect it after the session has closed.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        bench().reset();
        fakecap::FakeWindow w;
        w.handle = 0x42;
        w.title = u"game";
        bench().windows.push_back(w);
        session = CreateCaptureSession<FakePlatform>(0x42);
        source = bench().newest();
    }
    void TearDown() override { bench().reset(); }

    // Turns the outcome of NextFrame into text that can be compared: the message of the runtime
    // error, or "no error" when a frame was handed over. The pixels are discarded.
    std::string nextFrameError(int64_t timeoutMs) {
        VectorSink sink;
        try {
            session->NextFrame(timeoutMs, sink);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no error";
    }

    std::shared_ptr<Session> session;
    std::shared_ptr<fakecap::Source> source;
};

auto elapsedSince(std::chrono::steady_clock::time_point start) { return std::chrono::steady_clock::now() - start; }

TEST_F(SessionTest, OnlyTheNewestFrameIsHandedOverAndTheOlderIsClosed) {
    auto older = MakeFrame({64, 32}, {64, 32}, 256, 111);
    auto newer = MakeFrame({64, 32}, {64, 32}, 256, 222);
    source->deliver(older);
    source->deliver(newer);
    // The older frame is closed during the second delivery, before anyone asks for a frame, so
    // unread frames don't pile up.
    EXPECT_EQ(1, older->closes);
    EXPECT_EQ(1u, session->pendingFrameCount());

    VectorSink sink;
    const CopiedFrame f = session->NextFrame(1000, sink);
    EXPECT_EQ(222, f.systemRelativeTime);
    EXPECT_EQ(0, newer->closes);
    EXPECT_EQ(1, sink.commits);
    EXPECT_EQ(0u, session->pendingFrameCount());
}

TEST_F(SessionTest, CopyCropsToTheContentAndReordersChannels) {
    // Texture 10 x 6 with a padded pitch, content 7 x 4 at the top left.
    source->poolSize = {7, 4};
    // The item size has to be set before the session is created again: a frame whose content
    // differs from the pool size is dropped and the pool recreated, so nothing would be left to
    // copy.
    bench().itemSize = {7, 4};
    auto frame = MakeFrame({7, 4}, {10, 6}, 10 * 4 + 24);
    session.reset();
    session = CreateCaptureSession<FakePlatform>(0x42);
    source = bench().newest();
    source->deliver(frame);

    VectorSink sink;
    const CopiedFrame f = session->NextFrame(1000, sink);
    ASSERT_EQ(7, f.width);
    ASSERT_EQ(4, f.height);
    // The output is packed, 7 * 4 = 28 bytes a row, although the source rows are 64 bytes apart.
    EXPECT_EQ(28, f.stride);
    ASSERT_EQ(7u * 4 * 4, sink.bytes.size());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 7; ++x) {
            const uint32_t p = fakecap::PixelAt(x, y);
            const uint8_t* q = sink.bytes.data() + (y * 7 + x) * 4;
            ASSERT_EQ(uint8_t(p >> 16), q[0]) << x << "," << y;  // R
            ASSERT_EQ(uint8_t(p >> 8), q[1]);                    // G
            ASSERT_EQ(uint8_t(p), q[2]);                         // B
            ASSERT_EQ(uint8_t(p >> 24), q[3]);                   // A
        }
    }
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The capture time is compared with the wall clock in milliseconds, with five seconds of slack
    // for slow machines.
    EXPECT_NEAR(double(now), double(f.captureTimeMs), 5000.0);
}

TEST_F(SessionTest, TimeoutWithoutFrameAndZeroMeansOneMillisecond) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kFrameTimeout, nextFrameError(60));
    EXPECT_GE(elapsedSince(start), 60ms);
    start = std::chrono::steady_clock::now();
    // Zero and negative timeouts must end as an ordinary timeout, not as an endless wait; the
    // generous two-second bound covers both calls.
    EXPECT_EQ(kFrameTimeout, nextFrameError(0));
    EXPECT_EQ(kFrameTimeout, nextFrameError(-5));
    EXPECT_LT(elapsedSince(start), 2s);
}

TEST_F(SessionTest, CloseAndFailureFromOtherThreadsWakeAWaiterWithAHugeTimeout) {
    for (bool viaClose : {true, false}) {
        SCOPED_TRACE(viaClose);
        if (!viaClose) {
            // The first pass closed the fixture's session, so the second pass needs a new one with
            // its own source.
            session = CreateCaptureSession<FakePlatform>(0x42);
            source = bench().newest();
        }
        const auto start = std::chrono::steady_clock::now();
        std::thread other([&] {
            // The pause gives the main thread time to block in NextFrame first, so that the
            // wake-up itself is exercised.
            std::this_thread::sleep_for(50ms);
            if (viaClose) {
                CloseResult r;
                session->Close(r);
            } else {
                source->closeItem();
            }
        });
        const std::string error = nextFrameError(INT64_MAX);  // saturates instead of overflowing the deadline
        other.join();
        EXPECT_EQ(viaClose ? std::string(kSessionClosed)
                           : std::string("WINDOW_NOT_FOUND: stage=frame_arrived hresult=0x80000013"),
                  error);
        // With a practically endless timeout, returning within five seconds shows that the waiter
        // was woken.
        EXPECT_LT(elapsedSince(start), 5s);
    }
}

TEST_F(SessionTest, RecordedFailureWinsOverAQueuedFrameWhichStaysQueued) {
    source->deliver(MakeFrame({64, 32}, {64, 32}, 256));
    source->closeItem();
    for (int i = 0; i < 2; ++i) {  // and it stays recorded
        EXPECT_EQ("WINDOW_NOT_FOUND: stage=frame_arrived hresult=0x80000013", nextFrameError(1000));
    }
    // The failure is reported without using up the frame: after two failed calls it is still
    // queued.
    EXPECT_EQ(1u, session->pendingFrameCount());
}

TEST_F(SessionTest, CallbackFailuresAreRecordedByCategory) {
    // The arrival handler fails while fetching the frame. The exception doesn't reach the thread
    // that raised the event; it is kept and surfaces in the next NextFrame.
    bench().failures["try_get_next_frame"] = winrt_lite::kEInvalidArg;
    source->raiseFrameArrived();
    // This HRESULT would be reported as CAPTURE_DEVICE_LOST, so the expected message below shows
    // that the second failure didn't replace the first.
    bench().failures["try_get_next_frame"] = static_cast<int32_t>(0x887A0005);
    source->raiseFrameArrived();  // the first failure wins
    EXPECT_EQ("CAPTURE_START_FAILED: stage=frame_arrived reason=callback_failed hresult=0x80070057",
              nextFrameError(1000));
}

TEST_F(SessionTest, FailedCloseOfAnOlderFrameIsRecorded) {
    auto older = MakeFrame({64, 32}, {64, 32}, 256);
    older->closeHresult = static_cast<int32_t>(0x887A0005);
    // Nothing fails yet: the scripted close error is raised only when the next delivery pushes
    // this frame out.
    source->deliver(older);
    source->deliver(MakeFrame({64, 32}, {64, 32}, 256));
    EXPECT_EQ("CAPTURE_DEVICE_LOST: stage=frame_arrived hresult=0x887A0005", nextFrameError(1000));
}

// The pool starts at 64 x 32, so the first 80 x 40 frame at about 150 ms only triggers a recreate
// and moves the deadline from 250 ms to about 400 ms. The second frame, at about 350 ms, is in
// time only because of that.
TEST_F(SessionTest, ContentSizeChangeRecreatesThePoolAndRestartsTheDeadline) {
    const auto start = std::chrono::steady_clock::now();
    std::thread producer([&] {
        std::this_thread::sleep_for(150ms);
        source->deliver(MakeFrame({80, 40}, {80, 40}, 320));  // new size: dropped, pool recreated
        std::this_thread::sleep_for(200ms);                   // past the first deadline, inside the second
        source->deliver(MakeFrame({80, 40}, {80, 40}, 320, 7));
    });
    VectorSink sink;
    CopiedFrame f;
    std::string error;
    // The exception is caught here so that the producer is joined on every path; destroying a
    // joinable std::thread would terminate the process.
    try {
        f = session->NextFrame(250, sink);
    } catch (const std::exception& e) {
        error = e.what();
    }
    producer.join();
    EXPECT_EQ("", error);
    EXPECT_EQ(80, f.width);
    EXPECT_EQ(7, f.systemRelativeTime);
    EXPECT_EQ(1, source->recreates);
    EXPECT_EQ(80, source->poolSize.width);
    EXPECT_GE(elapsedSince(start), 300ms);
}

TEST_F(SessionTest, SmallerSurfaceRecreatesAndEmptyContentIsDroppedWithoutANewDeadline) {
    // The content matches the pool, but the surface is 60 pixels wide and can't hold 64, so the
    // frame is closed uncopied and the pool recreated.
    auto small = MakeFrame({64, 32}, {60, 32}, 256);
    source->deliver(small);
    EXPECT_EQ(kFrameTimeout, nextFrameError(50));
    EXPECT_EQ(1, small->closes);
    EXPECT_EQ(1, source->recreates);

    // A content width of 0 leaves nothing to copy. The frame is closed, but the pool is left
    // alone, so the recreate count below is still the 1 from the first half.
    auto empty = MakeFrame({0, 32}, {64, 32}, 256);
    source->deliver(empty);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kFrameTimeout, nextFrameError(100));
    EXPECT_EQ(1, empty->closes);
    EXPECT_LT(elapsedSince(start), 1s);
    EXPECT_EQ(1, source->recreates);
}

TEST_F(SessionTest, CloseRunsEveryStepReportsTheFirstFailureAndIsIdempotent) {
    auto queued = MakeFrame({64, 32}, {64, 32}, 256);
    source->deliver(queued);
    // Two steps fail, and the pool's failure is the one reported, which fixes the order: the pool
    // is closed before the capture session. The remaining steps must run all the same.
    bench().failures["frame_pool_close"] = static_cast<int32_t>(0x887A0005);
    bench().failures["capture_session_close"] = winrt_lite::kEFail;
    CloseResult r;
    session->Close(r);
    EXPECT_EQ("frame_pool_close", r.stage);
    EXPECT_EQ(static_cast<int32_t>(0x887A0005), r.hresult);
    EXPECT_TRUE(source->poolClosed);
    EXPECT_TRUE(source->sessionClosed);
    EXPECT_TRUE(source->released);
    EXPECT_EQ(1, queued->closes);
    EXPECT_EQ(0u, session->pendingFrameCount());

    // The same result object is passed again, so the empty stage shows that a second Close clears
    // the old failure and doesn't repeat the steps.
    session->Close(r);
    EXPECT_EQ("", r.stage);

    auto late = MakeFrame({64, 32}, {64, 32}, 256);
    source->deliver(late);  // the subscription is gone: nothing arrives
    EXPECT_EQ(0u, session->pendingFrameCount());
    EXPECT_EQ(kSessionClosed, nextFrameError(10));
}

TEST_F(SessionTest, AFrameArrivingAfterCloseIsClosedAtOnce) {
    std::function<void(fakecap::Source*)> keep;
    // Simulate a callback that was already running when Close removed the subscription.
    CloseResult r;
    session->Close(r);
    auto late = MakeFrame({64, 32}, {64, 32}, 256);
    // With the handler unsubscribed, this only puts the frame into the pool. The direct call below
    // then takes it out, as a late callback would.
    source->deliver(late);
    session->OnFrameArrived(source.get());  // the pool still holds the frame
    // The closed session must close the frame itself, since nobody will call NextFrame for it
    // successfully again.
    EXPECT_EQ(1, late->closes);
    EXPECT_EQ(0u, session->pendingFrameCount());
}

TEST(SessionStart, MinimisedWindowIsRestoredOrRefused) {
    bench().reset();
    fakecap::FakeWindow w;
    w.handle = 7;
    w.minimized = true;
    bench().windows.push_back(w);
    EXPECT_NO_THROW(CreateCaptureSession<FakePlatform>(7));
    EXPECT_EQ(1, bench().restoreRequests);

    // The same window is minimised again and now ignores restore requests, so the start has to
    // give up with the minimised error.
    bench().windows[0].minimized = true;
    bench().windows[0].restores = false;
    try {
        CreateCaptureSession<FakePlatform>(7);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(kWindowMinimized, e.what());
    }
    // The session polls with a bounded number of sleeps. The bench isn't reset between the two
    // starts, so 40 is the total for both.
    EXPECT_EQ(40, bench().sleeps);

    // A window that isn't minimised must not receive a restore request at all.
    bench().reset();
    w.minimized = false;
    bench().windows.push_back(w);
    CreateCaptureSession<FakePlatform>(7);
    EXPECT_EQ(0, bench().restoreRequests);
    bench().reset();
}

TEST(SessionStart, AFailedStartReleasesAndClosesTheSession) {
    bench().reset();
    // The failure comes at the start step, when item and pool already exist, so there is something
    // to clean up.
    bench().failures["start_capture"] = winrt_lite::kEInvalidArg;
    EXPECT_THROW(CreateCaptureSession<FakePlatform>(9), winrt_lite::HresultError);
    // No session was returned, but the bench keeps its own reference to the source, so the cleanup
    // can still be checked.
    auto source = bench().newest();
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->poolClosed);
    EXPECT_TRUE(source->released);
    bench().reset();
}

// Without the close lock held across the copy, Close releases the copy resources under a running copy and
// two copies share them; the bench counts both.
TEST(SessionRace, CloseNeverOverlapsACopyAndCopiesNeverOverlap) {
    for (int round = 0; round < 30; ++round) {
        bench().reset();
        // Each mapping is held for 200 microseconds, which makes an overlap likely to show if the
        // locking is broken.
        bench().mapDelayUs = 200;
        auto session = CreateCaptureSession<FakePlatform>(1);
        auto source = bench().newest();
        std::atomic<bool> stop{false};
        std::thread producer([&] {
            while (!stop) {
                source->deliver(MakeFrame({64, 32}, {64, 32}, 256));
                std::this_thread::yield();
            }
        });
        std::vector<std::thread> readers;
        for (int i = 0; i < 2; ++i) {
            // Two readers compete for copies. Their errors are ignored because timeouts and, after
            // Close, the closed error are expected here; only the overlap count matters.
            readers.emplace_back([&] {
                for (int n = 0; n < 50; ++n) {
                    VectorSink sink;
                    try {
                        session->NextFrame(20, sink);
                    } catch (const std::runtime_error&) {
                    }
                }
            });
        }
        // Close comes after 1 to 5 ms, depending on the round, so that it meets the readers at
        // different points of a copy.
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + round % 5));
        CloseResult r;
        session->Close(r);
        for (auto& t : readers) t.join();
        stop = true;
        producer.join();
        // Asserted only after all threads are joined: a failing ASSERT returns from the test, and
        // a thread still joinable then would terminate the process.
        ASSERT_EQ(0, bench().copyOverlaps.load()) << "round " << round;
    }
    bench().reset();
}

TEST(Registry, NumbersStartAtOneAndUnknownNumbersAreIgnored) {
    jni::Registry<int> registry;
    EXPECT_EQ(1, registry.insert(std::make_shared<int>(10)));
    EXPECT_EQ(2, registry.insert(std::make_shared<int>(20)));
    EXPECT_EQ(nullptr, registry.erase(0));
    EXPECT_EQ(nullptr, registry.erase(99));
    // Erase hands back the removed object, and null for a number that is unknown or already
    // erased.
    ASSERT_NE(nullptr, registry.erase(1));
    EXPECT_EQ(nullptr, registry.erase(1));
    EXPECT_EQ(nullptr, registry.find(1));
    EXPECT_EQ(20, *registry.find(2));
    // Number 1 is free again, yet the next insert gets 3, so a stale number can't reach a newer
    // object.
    EXPECT_EQ(3, registry.insert(std::make_shared<int>(30)));  // never reused
}

}  // namespace
}  // namespace glassgrab
