// The install folder as the user types or picks it: the rules behind the edit box and the browse button,
// over the text and the run record. The folder lookups they need (full path, scope of a folder) go through
// the shared folder table, so the same rules run in every build.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "folders.h"
#include "install_context.h"
#include "install_dir.h"

namespace setup {

// Failure texts shown in the settings card.
inline constexpr std::u16string_view kPathIncompleteText = u"请输入完整的本地安装路径。";
inline constexpr std::u16string_view kPathTooLongText = u"安装路径过长，请选择更短的目录。";
inline constexpr std::u16string_view kPathUnrecognisedText = u"无法识别安装路径，请选择其他目录。";

// A typed folder passes the length test only below this many characters (trailing separators included).
inline constexpr std::size_t kInstallPathLimit = 228;

constexpr bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The white space of the Windows runtime's iswspace, written out so that both builds trim alike.
bool IsTrimmedSpace(char16_t c);
std::u16string TrimWhitespace(std::u16string_view text);

// Drops trailing "\" and "/" while the text is longer than a drive root.
std::u16string RemoveTrailingSeparators(std::u16string_view text);

// Where the folder picker opens for the folder shown now: the parent when the folder is the product's own
// (its display name or folder name, ignoring case).
std::u16string BrowseStartFolder(std::u16string_view folder);
// The install folder for a picked folder: the picked folder with the display name appended, unless it
// already is a folder of the product's own.
std::u16string AppendAppFolder(std::u16string_view folder);

enum class PathFailure { None, Incomplete, TooLong, Unrecognised };

// The text of a failure; empty for None.
std::u16string_view PathFailureText(PathFailure failure);

struct PathCheck {
    PathFailure failure = PathFailure::None;
    // The folder to store: set once the text got as far as its full path (so it is also set, empty, after
    // an Unrecognised failure); `stored` is false when the stored folder stays as it was.
    bool stored = false;
    std::u16string folder;
};

// The typed folder's checks up to its full path: drive form, a drive root completed with the product's
// folder name, the length limit, trailing separators, then the normalised full path, completed the same way
// when it is a drive root; a full path outside every drive (a device name, \\.\con) counts as none.
PathCheck CheckInstallPathText(std::u16string_view typed, const FolderApi& api);

// The install folder check of the primary and secondary buttons: `editText` is the edit box's whole text
// (ignored while an installation exists: its folder is kept), `shortcutChecked` the check box. On success
// the folder, the scope (unless locked) and the shortcut choice are stored and the failure text cleared;
// on failure the failure text is stored, and the window moves the focus to the edit box.
bool ValidateInstallPathText(InstallContext& context, std::u16string_view editText, bool shortcutChecked,
                             const FolderApi& api);

// Every change of the edit box's text: a shown failure text goes at once, and the scope follows a folder in
// drive form unless it is locked. The folder itself is stored only by the check or the picker.
void TrackInstallFolder(InstallContext& context, std::u16string_view editText, const FolderApi& api);

// A folder picked in the folder picker becomes the install folder; the window then shows it in the edit box.
void ApplyPickedFolder(InstallContext& context, std::u16string_view picked, const FolderApi& api);

// The folder picker's title: it tells the user that a folder of the product's own is created inside.
inline constexpr std::u16string_view kBrowseTitle = u"选择安装位置（将自动创建专用文件夹）";

// The browse button: nothing while an installation exists (it keeps its folder). Otherwise
// `pick(title, startFolder)` shows the folder picker and gives the picked file-system folder, or nothing
// when the user cancelled or the picker failed. True when a folder was picked; the window then shows the
// new install folder in the edit box.
template <class Pick>
bool BrowseInstallFolder(InstallContext& context, const FolderApi& api, Pick&& pick) {
    if (context.existingInstall) return false;
    const std::optional<std::u16string> picked = pick(kBrowseTitle, BrowseStartFolder(CurrentInstallDir(context, api)));
    if (!picked) return false;
    ApplyPickedFolder(context, *picked, api);
    return true;
}

}  // namespace setup
