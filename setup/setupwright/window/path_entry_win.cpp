/*
 * Shows the shell's open dialog in folder mode and turns the chosen item into a UTF-16 path.
 * PickFolder creates the dialog, adds options, title and start folder, shows it modally, and only
 * then asks for the result and its file-system name. Steps that merely tune the dialog may fail
 * without ending the call; a failure to create, show or read it gives an empty optional. Interface
 * pointers sit in Released holders, so every early return releases what was obtained.
 */
#include "path_entry_win.h"

#include <shobjidl.h>

#include "wide.h"

namespace setup {

namespace {

// Releases a COM interface pointer at the end of its scope.
template <class Interface>
struct Released {
    Interface* pointer = nullptr;
    ~Released() {
        if (pointer != nullptr) pointer->Release();
    }
};

}  // namespace

std::optional<std::u16string> PickFolder(HWND owner, std::u16string_view title, const std::u16string& startFolder) {
    Released<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog.pointer)))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    if (SUCCEEDED(dialog.pointer->GetOptions(&options))) {
        // Added to the options already set, so the dialog keeps its defaults. FOS_FORCEFILESYSTEM
        // restricts the choice to file-system items, which the SIGDN_FILESYSPATH request below
        // depends on.
        dialog.pointer->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    }
    dialog.pointer->SetTitle(Wide(std::u16string(title)));
    Released<IShellItem> start;
    if (SUCCEEDED(SHCreateItemFromParsingName(Wide(startFolder), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&start.pointer)))) {
        dialog.pointer->SetFolder(start.pointer);
    }
    // A cancelled picker answers HRESULT_FROM_WIN32(ERROR_CANCELLED); every failure leaves things as they are.
    if (FAILED(dialog.pointer->Show(owner))) return std::nullopt;
    Released<IShellItem> result;
    if (FAILED(dialog.pointer->GetResult(&result.pointer))) return std::nullopt;
    wchar_t* path = nullptr;
    if (FAILED(result.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) return std::nullopt;
    std::u16string picked = FromWide(path);
    // The shell allocates this string for the caller to free; `picked` holds its own characters by
    // now.
    CoTaskMemFree(path);
    return picked;
}

}  // namespace setup
