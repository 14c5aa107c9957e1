/*
 * Runs EnumerateCaptureWindows over invented windows, so each reason for leaving one out can be
 * tried without a desktop. The windows go into the shared bench, the fake window system reads them
 * from there, and the resulting records are compared field by field. Because the bench outlives a
 * test, each one resets it at the start and at the end.
 */
#include "glassgrab/window_list.h"

#include <gtest/gtest.h>

#include "fake_capture.h"

namespace glassgrab {
namespace {

using fakecap::bench;

// A window that qualifies as it stands; tests then spoil one property. The rectangle holds edges,
// so it is 110 - 10 = 100 wide and 220 - 20 = 200 high.
fakecap::FakeWindow window(uint64_t handle, std::u16string title) {
    fakecap::FakeWindow w;
    w.handle = handle;
    w.title = std::move(title);
    w.rect = {10, 20, 110, 220};
    w.processName = u"C:\\Games\\client.exe";
    return w;
}

TEST(WindowList, OnlyQualifyingWindowsAreListedInSystemOrder) {
    bench().reset();
    auto add = [](fakecap::FakeWindow w) { bench().windows.push_back(std::move(w)); };
    add(window(0x30, u"third"));
    auto invisible = window(0x31, u"invisible");
    invisible.visible = false;
    add(invisible);
    auto cloaked = window(0x32, u"cloaked");
    cloaked.cloaked = true;
    add(cloaked);
    auto tool = window(0x33, u"tool");
    tool.exStyle = 0x80 | 0x08;
    add(tool);
    auto own = window(0x34, u"host");
    own.processId = 1;
    add(own);
    add(window(0x35, u" \t\u3000"));
    auto empty = window(0x36, u"empty rect");
    // Left equals right, so the width is 0; that alone rules the window out although the height is
    // 45.
    empty.rect = {5, 5, 5, 50};
    add(empty);
    auto minimised = window(0x1A0B2C, u"\U0001F0A1 minimised");
    // Far negative coordinates and an unknown process name do not disqualify a window. The width
    // is -31840 + 32000 = 160.
    minimised.rect = {-32000, -32000, -31840, -31972};
    minimised.processName = u"";
    add(minimised);
    // Half a surrogate pair in the title or the path is replaced, and the window stays listed.
    auto broken = window(0x37, u"half \xD83C pair");
    broken.processName = u"C:\\x\\odd\xDC00.exe";
    add(broken);

    fakecap::FakePlatform::Windows windows;
    const std::vector<WindowRecord> records = EnumerateCaptureWindows(windows);
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ("hwnd:30", records[0].windowId);
    EXPECT_EQ(u"third", records[0].title);
    EXPECT_EQ(u"client.exe", records[0].processName);
    EXPECT_EQ(10, records[0].left);
    EXPECT_EQ(20, records[0].top);
    EXPECT_EQ(100, records[0].width);
    EXPECT_EQ(200, records[0].height);
    EXPECT_TRUE(records[0].captureSupported);
    EXPECT_EQ("hwnd:1A0B2C", records[1].windowId);
    EXPECT_EQ(u"\U0001F0A1 minimised", records[1].title);
    EXPECT_EQ(u"", records[1].processName);
    EXPECT_EQ(-32000, records[1].left);
    EXPECT_EQ(160, records[1].width);
    EXPECT_EQ(u"half \uFFFD pair", records[2].title);
    EXPECT_EQ(u"odd\uFFFD.exe", records[2].processName);
    bench().reset();
}

TEST(WindowList, FailingSupportTestFailsTheListOnlyWhenAWindowQualifies) {
    bench().reset();
    bench().supportHresult = winrt_lite::kClassNotRegistered;
    auto hidden = window(1, u"hidden");
    hidden.visible = false;
    bench().windows.push_back(hidden);
    fakecap::FakePlatform::Windows windows;
    // The support test is set to fail, yet the hidden window gives an empty list and no error:
    // support is asked about only once a window has passed the filters.
    EXPECT_TRUE(EnumerateCaptureWindows(windows).empty());
    bench().windows.push_back(window(2, u"shown"));
    EXPECT_THROW(EnumerateCaptureWindows(windows), winrt_lite::HresultError);
    bench().reset();
}

}  // namespace
}  // namespace glassgrab
