// The install folder as the user types or picks it: the text rules behind the edit box and the browse
// button. Everything here works on the text alone; where a rule needs the file system (the full path, the
// scope of a folder) the caller passes it in, so the same rules run in every build.
#pragma once

#include <string>
#include <string_view>

#include "install_context.h"

namespace setup {

// Failure texts shown in the settings card.
inline constexpr std::u16string_view kPathIncompleteText = u"请输入完整的本地安装路径。";
inline constexpr std::u16string_view kPathTooLongText = u"安装路径过长，请选择更短的目录。";
inline constexpr std::u16string_view kPathUnrecognisedText = u"无法识别安装路径，请选择其他目录。";

// A typed folder passes the length test only below this many characters (trailing separators included).
inline constexpr std::size_t kInstallPathLimit = 228;

// Folder names, product codes and versions compare as the runtime's _wcsicmp does in the "C" locale: only
// the ASCII letters fold.
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);

constexpr bool IsPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// A drive letter, ":" and a separator: the only form a typed or tracked folder may start with.
bool StartsWithDriveRoot(std::u16string_view text);

// The white space of the Windows runtime's iswspace, written out so that both builds trim alike.
bool IsTrimmedSpace(char16_t c);
std::u16string TrimWhitespace(std::u16string_view text);

// Drops trailing "\" and "/" while the text is longer than a drive root.
std::u16string RemoveTrailingSeparators(std::u16string_view text);

// The two names a folder of the product's own may end in (compared ignoring case); a typed drive root gets
// the folder name, a picked folder the display name.
struct ProductFolderNames {
    std::u16string_view displayName;
    std::u16string_view folderName;
};

// Where the folder picker opens for the folder shown now: the parent when the folder is the product's own.
std::u16string BrowseStartFolder(std::u16string_view folder, const ProductFolderNames& names);
// The install folder for a picked folder: the picked folder with the product's folder appended, unless it
// already is one.
std::u16string AppendAppFolder(std::u16string_view folder, const ProductFolderNames& names);

enum class PathFailure { None, Incomplete, TooLong, Unrecognised };

// The text of a failure; empty for None.
std::u16string_view PathFailureText(PathFailure failure);

struct PathCheck {
    PathFailure failure = PathFailure::None;
    // The folder to store: set once the text got as far as the full path (so it is also set, empty, after
    // an Unrecognised failure); `stored` is false when the stored folder stays as it was.
    bool stored = false;
    std::u16string folder;
};

// The typed folder's checks up to its full path: drive form, a drive root completed with the folder name,
// the length limit, trailing separators, then `normalise` (the full path of a text, or an empty text when
// none can be formed).
template <class Normalise>
PathCheck CheckInstallPathText(std::u16string_view typed, std::u16string_view folderName, Normalise&& normalise) {
    std::u16string text(typed);
    if (!StartsWithDriveRoot(text)) return {PathFailure::Incomplete, false, {}};
    if (text.size() == 3) text += folderName;
    if (text.size() >= kInstallPathLimit) return {PathFailure::TooLong, false, {}};
    std::u16string folder = normalise(RemoveTrailingSeparators(text));
    const PathFailure failure = folder.empty() ? PathFailure::Unrecognised : PathFailure::None;
    return {failure, true, std::move(folder)};
}

// The install folder check of the primary and secondary buttons, over the record: `editText` is the edit
// box's whole text (ignored while an installation exists: its folder is kept), `shortcutChecked` the check
// box. On success the folder, the scope (unless locked) and the shortcut choice are stored and the failure
// text cleared; on failure the failure text is stored, and the window moves the focus to the edit box.
// `scopeOf` gives the scope a folder implies.
template <class Normalise, class ScopeOf>
bool ValidateInstallPathText(InstallContext& context, std::u16string_view editText, bool shortcutChecked,
                             const ProductFolderNames& names, Normalise&& normalise, ScopeOf&& scopeOf) {
    const std::u16string text = context.existingInstall ? context.installDir : TrimWhitespace(editText);
    PathCheck check = CheckInstallPathText(text, names.folderName, normalise);
    if (check.stored) context.installDir = std::move(check.folder);
    if (check.failure != PathFailure::None) {
        context.messageText = std::u16string(PathFailureText(check.failure));
        return false;
    }
    if (!context.scopeLocked) context.installScope = scopeOf(context.installDir);
    context.desktopShortcut = shortcutChecked;
    context.messageText.clear();
    return true;
}

// Every change of the edit box's text: a shown failure text goes at once, and the scope follows a folder in
// drive form unless it is locked. The folder itself is stored only by the check or the picker.
template <class ScopeOf>
void TrackInstallFolder(InstallContext& context, std::u16string_view editText, ScopeOf&& scopeOf) {
    context.messageText.clear();
    const std::u16string text = TrimWhitespace(editText);
    if (!context.scopeLocked && StartsWithDriveRoot(text)) context.installScope = scopeOf(text);
}

// A folder picked in the folder picker becomes the install folder (with the product's folder appended);
// the window then shows it in the edit box.
template <class ScopeOf>
void ApplyPickedFolder(InstallContext& context, std::u16string_view picked, const ProductFolderNames& names,
                       ScopeOf&& scopeOf) {
    context.installDir = AppendAppFolder(picked, names);
    context.messageText.clear();
    if (!context.scopeLocked) context.installScope = scopeOf(context.installDir);
}

}  // namespace setup
