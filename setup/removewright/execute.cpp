/*
 * Removes a product through the Windows Installer table while a small window shows a moving bar,
 * then tells the user the result. UninstallExecute checks its input, fills the shared g_state,
 * creates the window and only then starts a worker thread. The worker runs the removal and posts
 * the result to the window, whose procedure shows the box and destroys the window, which ends the
 * message loop. That order matters, because the worker reads g_state without a lock and needs the
 * window handle to report back.
 */
#include "execute.h"

#include <commctrl.h>

#include <optional>

#include "launcher.h"
#include "product.h"
#include "system_calls.h"
#include "uninstall_texts.h"
#include "wide.h"
#include "win32/owners.h"

namespace removewright {

using setup::FromWide;
using setup::Wide;

namespace {

constexpr DWORD kUnknownProduct = 1605;
constexpr DWORD kInstallFailure = 1603;
constexpr wchar_t kWindowClass[] = L"ZUNTHUninstallerWindow";

// Written by the window thread before the worker starts and only read by the worker; the window handles
// and fonts belong to the window thread.
struct ExecuteState {
    const setup::MsiApi* msi = nullptr;
    std::u16string productCode;
    // LogPathHold can only be obtained through Acquire, so the initial "no log" state comes from
    // an empty path. Acquire accepts that, which is why the optional is dereferenced unchecked.
    setup::LogPathHold log = *setup::LogPathHold::Acquire(u"", setup::kMsiUninstallLogName);
    HWND mainWindow = nullptr;
    HWND progressBar = nullptr;
    HFONT titleFont = nullptr;
    HFONT textFont = nullptr;
};

ExecuteState g_state;

// A negative height asks for the character height instead of the cell height. The caller owns the
// font and must delete it.
HFONT MakeFont(int height, int weight) {
    return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Microsoft YaHei UI");
}

// Client coordinates of a control, in pixels.
struct Place {
    int x, y, width, height;
};

// Without a font the control keeps its default one, so a failed MakeFont changes only the look.
HWND MakeChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, Place place, HFONT font) {
    const HINSTANCE instance = HINSTANCE(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    HWND child = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, place.x, place.y, place.width,
                                 place.height, parent, nullptr, instance, nullptr);
    if (child != nullptr && font != nullptr) SendMessageW(child, WM_SETFONT, WPARAM(font), TRUE);
    return child;
}

void OnCreate(HWND window) {
    g_state.titleFont = MakeFont(-22, 600);
    g_state.textFont = MakeFont(-15, 400);
    MakeChild(window, L"STATIC", Wide(ProgressTitleText()), 0, {28, 24, 450, 34}, g_state.titleFont);
    MakeChild(window, L"STATIC", Wide(ProgressHintText()), 0, {28, 65, 450, 24}, g_state.textFont);
    // The bar shows activity, not a percentage. The marquee style alone does not move;
    // PBM_SETMARQUEE starts it with 30 ms between steps.
    g_state.progressBar = MakeChild(window, PROGRESS_CLASSW, nullptr, PBS_MARQUEE, {28, 104, 450, 18}, nullptr);
    SendMessageW(g_state.progressBar, PBM_SETMARQUEE, TRUE, 30);
}

// Clearing the handles keeps them from being deleted twice. The quit message is what ends the loop
// in UninstallExecute.
void OnDestroy() {
    if (g_state.titleFont != nullptr) DeleteObject(g_state.titleFont);
    if (g_state.textFont != nullptr) DeleteObject(g_state.textFont);
    g_state.titleFont = nullptr;
    g_state.textFont = nullptr;
    PostQuitMessage(0);
}

}  // namespace

// Must run before the worker starts. Only the address of `msi` is kept, so the table has to
// outlive the worker; the log hold moves in and keeps its folder open from then on.
void SetExecuteState(const setup::MsiApi& msi, const std::u16string& productCode, setup::LogPathHold log) {
    g_state.msi = &msi;
    g_state.productCode = productCode;
    g_state.log = std::move(log);
}

// Looks for the code anywhere in the uninstall command, with case mattering. A missing key or
// unreadable value counts as "not held"; an empty code would match any readable value.
bool BrandedKeyHoldsProduct(HKEY root, const std::u16string& productCode) {
    win32::ScopedRegKey key;
    if (RegOpenKeyExW(root, Wide(setup::BrandedUninstallKeyPath()), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        return false;
    }
    wchar_t value[1024] = {};  // 2048 bytes: a longer value does not fit and counts as none
    // In bytes, not characters, as RegGetValueW expects. The call also makes sure the text ends in
    // a null, on which FromWide relies.
    DWORD size = sizeof value;
    const LSTATUS read = RegGetValueW(key.get(), nullptr, L"UninstallString", RRF_RT_REG_SZ, nullptr, value, &size);
    key.reset();
    if (read != ERROR_SUCCESS) return false;
    return FromWide(value).find(productCode) != std::u16string::npos;
}

// Returns the Windows Installer code, except that 0 and 1605 become 1603 while something still
// names the product. Other codes, such as 3010 (restart required), pass through without that
// check.
DWORD RemoveProduct(const setup::MsiApi& msi, const std::u16string& productCode, const setup::LogPathHold& log,
                    bool* logWritten) {
    // The old log goes through a handle that passed the link checks; one that cannot be removed so is
    // not written either.
    const bool logged = !log.empty() && log.DeleteChecked();
    if (logged) msi.EnableLog(INSTALLLOGMODE_VERBOSE, Wide(log.path()), INSTALLLOGATTRIBUTES_FLUSHEACHLINE);
    if (logWritten != nullptr) *logWritten = logged;
    // Has to come before the removal, so that Windows Installer shows no dialogs of its own beside
    // the progress window.
    msi.SetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    DWORD result = msi.ConfigureProductEx(Wide(productCode), INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT,
                                          L"REMOVE=ALL REBOOT=ReallySuppress");
    // Done, or a product Windows Installer no longer knows: true only when nothing still names it.
    if (result == ERROR_SUCCESS || result == kUnknownProduct) {
        // Both roots are checked because a per-user installation has its key under HKCU and a
        // per-machine one under HKLM.
        if (IsRelatedProduct(msi, productCode) || BrandedKeyHoldsProduct(HKEY_CURRENT_USER, productCode) ||
            BrandedKeyHoldsProduct(HKEY_LOCAL_MACHINE, productCode)) {
            result = kInstallFailure;
        }
    }
    return result;
}

// Runs off the window thread so the window keeps responding. Posting rather than sending means the
// worker does not wait for the user to close the result box.
DWORD WINAPI UninstallWorker(void*) {
    bool logWritten = false;
    const DWORD result = RemoveProduct(*g_state.msi, g_state.productCode, g_state.log, &logWritten);
    PostMessageW(g_state.mainWindow, kRemovalDoneMessage, WPARAM(result), logWritten ? 1 : 0);
    return result;
}

void ShowUninstallResult(DWORD code, const std::u16string& logPath) {
    const BoxText box = UninstallResultBox(code, logPath);
    const UINT icon = box.kind == BoxKind::Error ? MB_ICONERROR : MB_ICONINFORMATION;
    sys::ShowBox(Wide(box.text), Wide(box.caption), MB_OK | icon | MB_SETFOREGROUND);
}

// WM_CREATE arrives while CreateWindowExW is still running, before g_state.mainWindow is set, so
// the handlers use the `window` parameter.
LRESULT CALLBACK UninstallWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            OnCreate(window);
            return 0;
        case WM_CLOSE:
            // The removal cannot be stopped half way: closing the window only beeps.
            MessageBeep(MB_ICONINFORMATION);
            return 0;
        case kRemovalDoneMessage:
            SendMessageW(g_state.progressBar, PBM_SETMARQUEE, FALSE, 0);
            // The box names a log only when this removal wrote it.
            ShowUninstallResult(DWORD(wParam), lParam == 1 ? g_state.log.path() : std::u16string());
            // Only after the box is closed; this sends WM_DESTROY, which leads through OnDestroy
            // to the end of the message loop.
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The common controls must be initialised before the window is created, since OnCreate makes the
// progress bar from their class.
bool RegisterProgressClass(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = UninstallWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = HICON(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour used as a class brush is given as its index plus one, so that index 0 is not
    // taken for "no brush".
    windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}

// The window is created hidden and centred on the primary screen before it is shown, so it does
// not jump. On a 1920 by 1080 screen an outer size of 522 by 172 gives x = 699 and y = 454.
HWND CreateProgressWindow(HINSTANCE instance) {
    HWND window = CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, Wide(ConfirmCaption()), WS_CAPTION | WS_SYSMENU,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 522, 172, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return nullptr;
    g_state.mainWindow = window;
    RECT frame{};
    GetWindowRect(window, &frame);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

// A running program cannot delete its own file, so the deletion is left to the next restart. The
// file is scheduled before its folder, because a folder must be empty to be removed.
void ScheduleSelfDeletion() {
    const std::u16string self = OwnProgramPath();
    const size_t cut = self.find_last_of(u"\\/");
    const std::u16string folder = cut == std::u16string::npos ? std::u16string() : self.substr(0, cut);
    sys::DeleteAtRestart(Wide(self));
    if (!folder.empty()) sys::DeleteAtRestart(Wide(folder));
}

// Returns an error code when the removal could not be started. Once the message loop has ended it
// returns ERROR_SUCCESS whatever the removal's outcome, which the user has seen in the result box.
DWORD UninstallExecute(const setup::MsiApi& msi, HINSTANCE instance, const std::u16string& productCode,
                       const std::u16string& logPath) {
    // The copy may run elevated: a log path it was handed is used only when the rule accepts it, and its
    // folder stays held until the copy ends.
    std::optional<setup::LogPathHold> log = setup::LogPathHold::Acquire(logPath, setup::kMsiUninstallLogName);
    // A refused log path does not stop the removal; it only goes unlogged.
    if (!log) log = setup::LogPathHold::Acquire(u"", setup::kMsiUninstallLogName);
    if (!IsRelatedProduct(msi, productCode)) {
        // Nothing has been logged yet: an older log at that path tells nothing of this removal.
        ShowLaunchFailure(kUnknownProduct, u"");
        return kUnknownProduct;
    }
    if (!RegisterProgressClass(instance)) return GetLastError();
    SetExecuteState(msi, productCode, std::move(*log));
    if (CreateProgressWindow(instance) == nullptr) return GetLastError();
    HANDLE worker = CreateThread(nullptr, 0, UninstallWorker, nullptr, 0, nullptr);
    if (worker == nullptr) {
        // Saved first, because DestroyWindow may change the last error.
        const DWORD error = GetLastError();
        DestroyWindow(g_state.mainWindow);
        return error;
    }
    // Closing the handle does not stop the thread; its end is learned from the posted message.
    CloseHandle(worker);
    MSG message;
    // Stops at 0 (the quit message) and also at -1 (an error).
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    ScheduleSelfDeletion();
    return ERROR_SUCCESS;
}

}  // namespace removewright
