// The installer window itself on a real display: the window and its five controls as start-up makes them,
// the folder picker driven by a watcher thread, and one screenshot per page. The window runs on the test's
// thread; each test makes it afresh over a fresh run record.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "install_context.h"
#include "paint_canvas.h"
#include "window_capture.h"
#include "wine_path.h"
#include "window_controls.h"
#include "window_main.h"
#include "window_state.h"

using namespace setup;

namespace {

// Runs the window's messages until none came for `quietMs` milliseconds.
void Pump(DWORD quietMs = 150) {
    DWORD lastMessage = GetTickCount();
    while (GetTickCount() - lastMessage < quietMs) {
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            lastMessage = GetTickCount();
            if (message.message == WM_QUIT) return;
            if (IsWindow(CurrentInstall.mainWindow) && IsDialogMessageW(CurrentInstall.mainWindow, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } else {
            Sleep(5);
        }
    }
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    std::u16string text = ReadWindowText(window);
    return std::wstring(text.begin(), text.end());
}

RECT RectInParent(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void Press(HWND button) {
    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    Pump();
}

class InstallerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentInstall = InstallContext{};
        CurrentInstall.installDir = u"C:\\users\\tester\\Local Settings\\Application Data\\Programs\\Tallisk";
        ASSERT_EQ(CreateInstallerWindow(GetModuleHandleW(nullptr), SW_SHOWNORMAL), 0);
        Pump();
    }
    void TearDown() override {
        if (IsWindow(CurrentInstall.mainWindow)) DestroyWindow(CurrentInstall.mainWindow);
        Pump(50);
        DeleteInstallerResources();
        UnregisterClassW(kInstallerWindowClass, GetModuleHandleW(nullptr));
    }

    InstallContext& c = CurrentInstall;
};

TEST_F(InstallerWindow, MainWindowAsStartUpMakesIt) {
    HWND window = c.mainWindow;
    EXPECT_EQ(ClassOf(window), kInstallerWindowClass);
    EXPECT_EQ(TextOf(window), L"Tallisk 安装程序");
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD),
              WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1080);
    EXPECT_EQ(client.bottom, 720);
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);
    EXPECT_NE(reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM)), nullptr);
    EXPECT_EQ(GetFocus(), c.primaryButton);
}

TEST_F(InstallerWindow, FiveControlsWithTheirIdsClassesStylesAndPlaces) {
    struct Expected {
        int id;
        HWND handle;
        const wchar_t* className;
        LONG styles;  // besides WS_CHILD and the button type
        LONG buttonType;
        RECT rect;
        bool visible;
        std::wstring text;
    };
    const std::wstring folder(c.installDir.begin(), c.installDir.end());
    const Expected expected[] = {
        {1003, c.installDirEdit, L"Edit", WS_TABSTOP | ES_AUTOHSCROLL, -1, {366, 267, 840, 324}, false, folder},
        {1004, c.browseButton, L"Button", WS_TABSTOP, BS_OWNERDRAW, {855, 267, 990, 324}, false, L"浏览\u2026"},
        {1005,
         c.shortcutCheckBox,
         L"Button",
         WS_TABSTOP,
         BS_AUTOCHECKBOX,
         {378, 396, 753, 432},
         false,
         L"创建桌面快捷方式"},
        {1002, c.secondaryButton, L"Button", WS_TABSTOP, BS_OWNERDRAW, {654, 612, 819, 678}, true, L"安装设置"},
        {1001, c.primaryButton, L"Button", WS_TABSTOP, BS_OWNERDRAW, {837, 612, 1026, 678}, true, L"一键安装"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        HWND control = GetDlgItem(c.mainWindow, e.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control, e.handle);
        EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), e.className), 0) << ClassOf(control).c_str();
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        EXPECT_EQ(style & (WS_CHILD | e.styles), WS_CHILD | e.styles);
        if (e.buttonType >= 0) {
            EXPECT_EQ(style & BS_TYPEMASK, e.buttonType);
        }
        // The edit box is created with WS_BORDER, which the control itself turns into a border of its own.
        EXPECT_EQ(GetWindowLongW(control, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY & ~WS_EX_CLIENTEDGE, 0);
        const RECT rect = RectInParent(control);
        EXPECT_EQ(rect.left, e.rect.left);
        EXPECT_EQ(rect.top, e.rect.top);
        EXPECT_EQ(rect.right, e.rect.right);
        EXPECT_EQ(rect.bottom, e.rect.bottom);
        EXPECT_EQ(IsWindowVisible(control) != FALSE, e.visible);
        EXPECT_EQ(TextOf(control), e.text);
    }
    EXPECT_EQ(SendMessageW(c.shortcutCheckBox, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_NE(c.checkBoxBaseProc, nullptr);
    EXPECT_EQ(SendMessageW(c.installDirEdit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(c.controlFont));
}

// The icon group of resource 1, as the program carries it: one image of each size the shell may ask for.
TEST_F(InstallerWindow, IconResourceCarriesSevenSizes) {
#pragma pack(push, 2)
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    ASSERT_NE(group, nullptr);
    const WORD count = *reinterpret_cast<const WORD*>(group + 4);
    std::wstring sizes;
    for (WORD i = 0; i < count; ++i) {
        const auto* entry = reinterpret_cast<const GroupEntry*>(group + 6 + i * sizeof(GroupEntry));
        sizes += std::to_wstring(entry->width == 0 ? 256 : entry->width) + L" ";
        EXPECT_EQ(entry->width, entry->height);
        EXPECT_EQ(entry->bitCount, 32);
    }
    EXPECT_EQ(sizes, L"16 24 32 48 64 128 256 ");
    EXPECT_NE(c.appIcon, nullptr);  // loaded at 96 pixels from these
}

std::atomic<int> primaryPaints{0};
WNDPROC primaryBase = nullptr;

LRESULT CALLBACK CountPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) ++primaryPaints;
    return CallWindowProcW(primaryBase, window, message, wParam, lParam);
}

TEST_F(InstallerWindow, AButtonTextSetAgainRepaintsNothing) {
    primaryBase = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(c.primaryButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountPaints)));
    Pump();
    primaryPaints = 0;
    EXPECT_FALSE(SetButtonText(c.primaryButton, u"一键安装"));
    Pump();
    EXPECT_EQ(primaryPaints.load(), 0);
    EXPECT_TRUE(SetButtonText(c.primaryButton, u"重新安装"));
    Pump();
    EXPECT_GT(primaryPaints.load(), 0);
    SetWindowLongPtrW(c.primaryButton, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(primaryBase));
}

// The watcher's side of the folder picker: waits for the picker of the installer window, types `folder` into
// its file-name box and presses OK, or presses Cancel for an empty folder. Should the picker stay open, it is
// cancelled so that the test ends.
struct PickerWatcher {
    std::wstring folder;
    std::atomic<bool> found{false};
    std::atomic<bool> closedByOk{false};
    std::thread thread;

    static HWND FindPicker() {
        HWND picker = nullptr;
        EnumWindows(
            [](HWND window, LPARAM result) -> BOOL {
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (wcscmp(name, L"#32770") != 0 || GetWindow(window, GW_OWNER) != CurrentInstall.mainWindow) {
                    return TRUE;
                }
                *reinterpret_cast<HWND*>(result) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&picker));
        return picker;
    }

    void Start() {
        thread = std::thread([this] {
            HWND picker = nullptr;
            for (int i = 0; i < 200 && picker == nullptr; ++i) {
                Sleep(50);
                picker = FindPicker();
            }
            if (picker == nullptr) return;
            found = true;
            Sleep(300);  // let the picker settle into its folder
            if (folder.empty()) {
                PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            HWND name = GetDlgItem(picker, 1152);
            SetWindowTextW(name, folder.c_str());
            PostMessageW(picker, WM_COMMAND, IDOK, 0);
            for (int i = 0; i < 100; ++i) {
                Sleep(50);
                if (!IsWindow(picker)) {
                    closedByOk = true;
                    return;
                }
            }
            PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
        });
    }
    ~PickerWatcher() {
        if (thread.joinable()) thread.join();
    }
};

TEST_F(InstallerWindow, PickedFolderGetsTheProductFolderAndACancelChangesNothing) {
    CreateDirectoryW(L"C:\\Apps", nullptr);
    Press(c.secondaryButton);  // the settings, where the browse button is
    ASSERT_TRUE(IsWindowVisible(c.browseButton));
    {
        PickerWatcher watcher;
        watcher.folder = L"C:\\Apps";
        watcher.Start();
        Press(c.browseButton);
        watcher.thread.join();
        ASSERT_TRUE(watcher.found);
        EXPECT_TRUE(watcher.closedByOk);
    }
    EXPECT_EQ(TextOf(c.installDirEdit), L"C:\\Apps\\Tallisk");
    EXPECT_EQ(c.installDir, u"C:\\Apps\\Tallisk");
    EXPECT_EQ(c.installScope, InstallScope::AllUsers);  // outside the local application data folder

    {
        PickerWatcher watcher;
        watcher.Start();
        Press(c.browseButton);
        watcher.thread.join();
        ASSERT_TRUE(watcher.found);
    }
    EXPECT_EQ(TextOf(c.installDirEdit), L"C:\\Apps\\Tallisk");
    EXPECT_EQ(c.installDir, u"C:\\Apps\\Tallisk");
}

// A control's client area as the screen shows it now; nothing is painted for it.
void ShotOf(HWND control, test::Canvas& shot) {
    HDC dc = GetDC(control);
    BitBlt(shot.dc(), 0, 0, shot.width(), shot.height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(control, dc);
}

bool SamePixels(const test::Canvas& a, const test::Canvas& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.at(x, y) != b.at(x, y)) return false;
        }
    }
    return true;
}

// The check box only ever shows its own face: what the base procedure does for a press, a release off the box
// or a check is never drawn, and once the messages are handled the box shows the face of its new state.
TEST_F(InstallerWindow, CheckBoxNeverShowsTheSystemFace) {
    Press(c.secondaryButton);  // the settings, where the check box is
    HWND box = c.shortcutCheckBox;
    ASSERT_TRUE(IsWindowVisible(box));
    SetFocus(box);
    Pump();
    ASSERT_EQ(GetFocus(), box);
    RECT client{};
    GetClientRect(box, &client);
    const LPARAM onBox = MAKELPARAM(16, 19);
    const LPARAM offBox = MAKELPARAM(static_cast<WORD>(-40), static_cast<WORD>(-40));
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } steps[] = {
        {"press on the focused box", WM_LBUTTONDOWN, MK_LBUTTON, onBox},
        {"moved off while held", WM_MOUSEMOVE, MK_LBUTTON, offBox},
        {"released off the box", WM_LBUTTONUP, 0, offBox},
        {"pushed", BM_SETSTATE, TRUE, 0},
        {"let go", BM_SETSTATE, FALSE, 0},
        {"unchecked", BM_SETCHECK, BST_UNCHECKED, 0},
        {"checked", BM_SETCHECK, BST_CHECKED, 0},
    };
    test::Canvas before(client.right, client.bottom), after(client.right, client.bottom);
    test::Canvas face(client.right, client.bottom);
    ASSERT_TRUE(before.ok() && after.ok() && face.ok());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ShotOf(box, before);
        SendMessageW(box, step.message, step.wParam, step.lParam);
        ShotOf(box, after);
        EXPECT_TRUE(SamePixels(before, after)) << "drawn outside WM_PAINT";
        Pump();
        ShotOf(box, after);
        SendMessageW(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(face.dc()), PRF_CLIENT);
        EXPECT_TRUE(SamePixels(after, face)) << "the box does not show its own face";
    }
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
}

// A disabled edit box, as an existing installation leaves it, keeps the dark field of the enabled one.
TEST_F(InstallerWindow, DisabledEditBoxKeepsItsColours) {
    Press(c.secondaryButton);
    HWND edit = c.installDirEdit;
    // Blanks inside the text: their cells are the band behind the text, drawn in the text's background colour.
    SetWindowTextW(edit, L"C:\\x        y");
    RECT client{};
    GetClientRect(edit, &client);
    const LRESULT from = SendMessageW(edit, EM_POSFROMCHAR, 5, 0), to = SendMessageW(edit, EM_POSFROMCHAR, 10, 0);
    ASSERT_GT(LOWORD(to), LOWORD(from) + 4);
    TEXTMETRICW metrics{};
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    const int bandX = (LOWORD(from) + LOWORD(to)) / 2, bandY = short(HIWORD(from)) + metrics.tmHeight / 2;
    test::Canvas shot(client.right, client.bottom);
    ASSERT_TRUE(shot.ok());
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        EnableWindow(edit, enabled);
        RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        Pump();
        ShotOf(edit, shot);
        const uint32_t field = shot.at(client.right - 12, client.bottom / 2);  // right of the short text
        const uint32_t band = shot.at(bandX, bandY);
        EXPECT_EQ(field, 0x262626u) << std::hex << field;
        EXPECT_EQ(band, 0x262626u) << std::hex << band;
    }
}

uint32_t ClientPixel(const test::Canvas& shot, int x, int y) {
    POINT origin{0, 0};
    ClientToScreen(CurrentInstall.mainWindow, &origin);
    RECT outer{};
    GetWindowRect(CurrentInstall.mainWindow, &outer);
    return shot.row(origin.y - outer.top + y)[origin.x - outer.left + x] & 0xFFFFFF;
}

void Screenshot(const wchar_t* page) {
    SCOPED_TRACE(page);
    RedrawWindow(CurrentInstall.mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    RECT outer{};
    GetWindowRect(CurrentInstall.mainWindow, &outer);
    test::Canvas shot(outer.right - outer.left, outer.bottom - outer.top);
    ASSERT_TRUE(shot.ok());
    ASSERT_TRUE(test::CaptureWindow(CurrentInstall.mainWindow, shot));
    // The page is painted under the controls: the side bar, the page background, the primary button's face.
    EXPECT_EQ(ClientPixel(shot, 10, 700), 0x1F1F1Fu);
    EXPECT_EQ(ClientPixel(shot, 1060, 500), 0x141414u);
    const uint32_t primary = ClientPixel(shot, 845, 620);
    EXPECT_TRUE(primary == 0xFFE395u || primary == 0x4F4834u) << std::hex << primary;
    const std::wstring folder = test::WinePathFromEnvironment("SETUPWRIGHT_SCREENSHOTS");
    if (!folder.empty()) {
        EXPECT_TRUE(test::WriteBitmapFile(shot, folder + L"\\" + page + L".bmp"));
    }
}

// A run's state as the worker's messages make it, without a worker: the window is put into Installing as
// the start of a run leaves it (after checks that passed, so with no failure text), and then gets the
// worker's messages.
void AsIfRunning(int progress) {
    CurrentInstall.messageText.clear();
    CurrentInstall.uiState = InstallerState::Installing;
    ResetRunProgress(CurrentInstall);
    UpdateControlsForState(CurrentInstall);
    PostMessageW(CurrentInstall.mainWindow, kProgressMessage, static_cast<WPARAM>(progress), 0);
    Pump();
}

TEST_F(InstallerWindow, EveryPageOnScreen) {
    Screenshot(L"1-summary");

    Press(c.secondaryButton);
    SetWindowTextW(c.installDirEdit, L"D:");
    Press(c.primaryButton);  // the folder check fails before anything runs
    EXPECT_EQ(c.uiState, InstallerState::Ready);
    EXPECT_EQ(c.messageText, u"请输入完整的本地安装路径。");
    EXPECT_EQ(GetFocus(), c.installDirEdit);
    EXPECT_EQ(c.workerThread, nullptr);
    Screenshot(L"2-settings-failure");

    AsIfRunning(40);
    EXPECT_EQ(c.displayedProgress, 40);
    EXPECT_FALSE(IsWindowVisible(c.secondaryButton));
    EXPECT_FALSE(IsWindowEnabled(c.primaryButton));
    SendMessageW(c.mainWindow, WM_CLOSE, 0, 0);  // refused while installing
    EXPECT_TRUE(IsWindow(c.mainWindow));
    Screenshot(L"3-installing");

    PostMessageW(c.mainWindow, kResultMessage, 0, 0);
    Pump();
    EXPECT_EQ(c.uiState, InstallerState::Done);
    EXPECT_EQ(TextOf(c.primaryButton), L"打开应用");
    Screenshot(L"4-done");

    AsIfRunning(95);
    PostMessageW(c.mainWindow, kResultMessage, 3010, 0);
    Pump();
    EXPECT_EQ(TextOf(c.primaryButton), L"完成");
    Screenshot(L"5-done-restart");

    AsIfRunning(12);
    PostMessageW(c.mainWindow, kResultMessage, 1603, 0);
    Pump();
    EXPECT_EQ(c.uiState, InstallerState::Failed);
    EXPECT_EQ(TextOf(c.secondaryButton), L"调整设置");
    Screenshot(L"6-failed");

    Press(c.secondaryButton);  // back to the settings
    EXPECT_EQ(c.uiState, InstallerState::Ready);
    EXPECT_TRUE(c.settingsShown);
    SendMessageW(c.mainWindow, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(c.mainWindow));
}

}  // namespace
