// The control table applied to real child controls under Wine: texts, visibility, enabled state, and no
// repaint for a text that did not change.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "install_context.h"
#include "window_controls.h"
#include "window_state.h"

using namespace setup;

namespace {

// A global because the window procedure has no access to the fixture. It is not reset between
// tests, so a test compares it with an earlier reading.
int drawItems = 0;

// An owner-drawn button asks its parent to paint it through WM_DRAWITEM, so counting these here
// counts repaints of both push buttons. Returning TRUE reports the message as handled.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM) {
        ++drawItems;
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowControls : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = CountingProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"WindowControlsTest";
        // The class stays registered after the first test. In later tests this call fails
        // harmlessly and the window is made from the first registration.
        RegisterClassW(&windowClass);
        c.mainWindow = CreateWindowExW(0, L"WindowControlsTest", L"", WS_OVERLAPPED, 0, 0, 1080, 720, nullptr, nullptr,
                                       windowClass.hInstance, nullptr);
        ASSERT_NE(c.mainWindow, nullptr);
        // Without WS_VISIBLE the folder box, the browse button and the check box start hidden,
        // while the two push buttons start shown.
        c.installDirEdit = Child(L"EDIT", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 366, 267, 474, 57, 1003);
        c.browseButton = Child(L"BUTTON", L"浏览…", WS_TABSTOP | BS_OWNERDRAW, 855, 267, 135, 57, 1004);
        c.shortcutCheckBox =
            Child(L"BUTTON", L"创建桌面快捷方式", WS_TABSTOP | BS_AUTOCHECKBOX, 378, 396, 375, 36, 1005);
        c.secondaryButton = Child(L"BUTTON", L"退出", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 654, 612, 165, 66, 1002);
        c.primaryButton =
            Child(L"BUTTON", L"一键安装", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 837, 612, 189, 66, 1001);
        ShowWindow(c.mainWindow, SW_SHOWNA);
        UpdateWindow(c.mainWindow);
    }
    // Destroying the parent also destroys its five child controls.
    void TearDown() override { DestroyWindow(c.mainWindow); }

    // For a child window the menu parameter carries the control id, hence the cast. The fixture's
    // window must exist before this is called.
    HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
        return CreateWindowExW(0, cls, text, WS_CHILD | style, x, y, w, h, c.mainWindow,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    }

    // Reads the control's own style bit; IsWindowVisible would also depend on whether the parent
    // is shown.
    static bool Visible(HWND w) { return (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0; }

    InstallContext c;
};

}  // namespace

// The rows run in order on the same controls, and that order matters: the installing row expects
// the secondary text 返回 that the settings row before it left on the now hidden button.
TEST_F(WindowControls, ControlTablePerState) {
    struct Row {
        const char* name;
        InstallerState state;
        bool settings, existing;
        std::u16string primary;
        bool primaryEnabled;
        std::u16string secondary;
        bool secondaryVisible, settingsVisible;
    } rows[] = {
        {"summary", InstallerState::Ready, false, false, u"一键安装", true, u"安装设置", true, false},
        {"settings", InstallerState::Ready, true, false, u"按此设置安装", true, u"返回", true, true},
        {"settings of an installation", InstallerState::Ready, true, true, u"按此设置安装", true, u"返回", true, true},
        {"installing keeps the secondary text", InstallerState::Installing, false, false, u"正在安装", false, u"返回",
         false, false},
        {"done", InstallerState::Done, false, false, u"打开应用", true, u"稍后", true, false},
        {"failed", InstallerState::Failed, false, true, u"重试", true, u"调整设置", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        c.uiState = row.state;
        c.settingsShown = row.settings;
        c.existingInstall = row.existing;
        // The three fields set above are the input; the handles in the context tell it which
        // controls to change.
        UpdateControlsForState(c);
        EXPECT_EQ(ReadWindowText(c.primaryButton), row.primary);
        EXPECT_EQ(IsWindowEnabled(c.primaryButton) != FALSE, row.primaryEnabled);
        EXPECT_EQ(ReadWindowText(c.secondaryButton), row.secondary);
        EXPECT_EQ(Visible(c.secondaryButton), row.secondaryVisible);
        EXPECT_TRUE(Visible(c.primaryButton));
        for (HWND w : {c.installDirEdit, c.browseButton, c.shortcutCheckBox})
            EXPECT_EQ(Visible(w), row.settingsVisible);
        // Depends on the existing installation alone, even while the box is hidden: the failed row
        // expects it disabled, the installing row enabled.
        EXPECT_EQ(IsWindowEnabled(c.installDirEdit) != FALSE, !row.existing);
        EXPECT_EQ(IsWindowEnabled(c.browseButton) != FALSE, !row.existing);
        EXPECT_TRUE(IsWindowEnabled(c.shortcutCheckBox));
    }
}

TEST_F(WindowControls, SameTextTwiceRepaintsNothing) {
    // True means that the text changed: SetUp gave the button 一键安装.
    EXPECT_TRUE(SetButtonText(c.primaryButton, u"重新安装"));
    UpdateWindow(c.primaryButton);
    const int before = drawItems;
    // Shows that the counter does react to a repaint; without this, an unchanged count further
    // down would prove nothing.
    EXPECT_GT(before, 0);
    EXPECT_FALSE(SetButtonText(c.primaryButton, u"重新安装"));
    RECT dirty{};
    // GetUpdateRect returns FALSE when no part of the button waits to be painted, which catches an
    // invalidation before any paint message is sent.
    EXPECT_FALSE(GetUpdateRect(c.primaryButton, &dirty, FALSE));
    UpdateWindow(c.primaryButton);
    EXPECT_EQ(drawItems, before);
    EXPECT_EQ(ReadWindowText(c.primaryButton), u"重新安装");

    EXPECT_TRUE(SetButtonText(c.primaryButton, u"完成"));
    UpdateWindow(c.primaryButton);
    // A different text must still repaint, so skipping equal texts has not stopped real changes.
    EXPECT_GT(drawItems, before);
}
