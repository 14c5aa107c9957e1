#include "window_main.h"

#include <string>

#include "folders.h"
#include "msi_api.h"
#include "origin_result.h"
#include "origin_win32.h"
#include "paint_controls.h"
#include "paint_resources.h"
#include "product.h"
#include "startup_assessment_win.h"
#include "wide.h"
#include "window_controls.h"
#include "window_state.h"
#include "window_title_bar.h"

namespace setup {

InstallContext CurrentInstall;

namespace {

constexpr DWORD kMainWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The class's small icon; it lives as long as the window class and goes with the other resources.
HICON smallIcon = nullptr;

struct ChildControl {
    int id;
    HWND InstallContext::*field;
    const wchar_t* className;
    DWORD style;
    int x, y, width, height;  // pixels: 1.5 times the layout position
};

// In the order of creation, which is also the tab order.
constexpr ChildControl kChildControls[] = {
    {kInstallDirEditId, &InstallContext::installDirEdit, L"EDIT", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 366, 267,
     474, 57},
    {kBrowseButtonId, &InstallContext::browseButton, L"BUTTON", WS_TABSTOP | BS_OWNERDRAW, 855, 267, 135, 57},
    {kShortcutCheckBoxId, &InstallContext::shortcutCheckBox, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, 378, 396, 375,
     36},
    {kSecondaryButtonId, &InstallContext::secondaryButton, L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 654, 612,
     165, 66},
    {kPrimaryButtonId, &InstallContext::primaryButton, L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 837, 612, 189,
     66},
};

std::u16string InitialText(int id, const InstallContext& context) {
    switch (id) {
        case kInstallDirEditId:
            return context.installDir;
        case kBrowseButtonId:
            return u"浏览\u2026";
        case kShortcutCheckBoxId:
            return u"创建桌面快捷方式";
        case kSecondaryButtonId:
            return u"退出";
        default:
            return u"一键安装";
    }
}

void CreateChildControls(InstallContext& context, HINSTANCE instance) {
    for (const ChildControl& control : kChildControls) {
        context.*control.field =
            CreateWindowExW(0, control.className, Wide(InitialText(control.id, context)), WS_CHILD | control.style,
                            control.x, control.y, control.width, control.height, context.mainWindow,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance, nullptr);
    }
    const auto font = reinterpret_cast<WPARAM>(context.controlFont);
    SendMessageW(context.installDirEdit, WM_SETFONT, font, TRUE);
    SendMessageW(context.shortcutCheckBox, WM_SETFONT, font, TRUE);
    SendMessageW(context.shortcutCheckBox, BM_SETCHECK, BST_CHECKED, 0);
    context.checkBoxBaseProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        context.shortcutCheckBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CheckBoxProc<CurrentInstall>)));
}

}  // namespace

void AssessWindowStartup() {
    setupwright::CurrentOrigin = setupwright::DetermineInstallOrigin(setupwright::LoadAcceptedDownloadHosts());
    AssessStartupHere(CurrentInstall, SystemMsiApi(), SystemFolderApi());
}

int CreateInstallerWindow(HINSTANCE instance, int showCommand) {
    InstallContext& context = CurrentInstall;
    CreateDrawingResources(context, instance);
    smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 24, 24, 0));

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = InstallerWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = context.appIcon;
    windowClass.hIconSm = smallIcon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kInstallerWindowClass;
    if (RegisterClassExW(&windowClass) == 0) {
        DeleteInstallerResources();
        return kExitClassNotRegistered;
    }

    RECT outer{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&outer, kMainWindowStyle, FALSE, 0);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    const std::u16string title = std::u16string(product::kDisplayName) + u" 安装程序";
    context.mainWindow = CreateWindowExW(0, kInstallerWindowClass, Wide(title), kMainWindowStyle, left, top, width,
                                         height, nullptr, nullptr, instance, nullptr);
    if (context.mainWindow == nullptr) {
        UnregisterClassW(kInstallerWindowClass, instance);
        DeleteInstallerResources();
        return kExitWindowNotCreated;
    }

    CreateChildControls(context, instance);
    UpdateControlsForState(context);
    ApplyDarkTitleBar(context.mainWindow);
    ShowWindow(context.mainWindow, showCommand);
    UpdateWindow(context.mainWindow);
    SetFocus(context.primaryButton);
    return 0;
}

int RunMessageLoop() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Dialog-style keyboard navigation between the visible, enabled tab stops.
        if (IsDialogMessageW(CurrentInstall.mainWindow, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void DeleteInstallerResources() {
    DeleteDrawingResources(CurrentInstall);
    if (smallIcon != nullptr) DestroyIcon(smallIcon);
    smallIcon = nullptr;
}

int RunWindowInstance(HINSTANCE instance, int showCommand) {
    AssessWindowStartup();
    const int failure = CreateInstallerWindow(instance, showCommand);
    if (failure != 0) return failure;
    const int code = RunMessageLoop();
    DeleteInstallerResources();
    return code;
}

}  // namespace setup
