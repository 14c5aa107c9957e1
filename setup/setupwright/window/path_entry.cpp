/*
 * Turns typed or picked text into the install folder, its scope and a failure text in the install
 * record. Typed text is trimmed, checked and normalised before it is stored, while a picked folder
 * gets the product's name appended and is stored directly. Between those steps, edits to the text
 * only clear the failure text and move the scope.
 */
#include "path_entry.h"

#include "product.h"
#include "text.h"

namespace setup {

namespace {

bool IsProductFolder(std::u16string_view component) {
    return EqualsIgnoreCase(component, product::kDisplayName) || EqualsIgnoreCase(component, product::kFolderName);
}

std::size_t LastSeparator(std::u16string_view text) { return text.find_last_of(u"\\/"); }

}  // namespace

bool IsTrimmedSpace(char16_t c) {
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string TrimWhitespace(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsTrimmedSpace(text[begin])) ++begin;
    while (end > begin && IsTrimmedSpace(text[end - 1])) --end;
    return std::u16string(text.substr(begin, end - begin));
}

// The limit of 3 keeps a root's own separator: "D:\Apps\\" becomes "D:\Apps", but "D:\\" stops at
// "D:\".
std::u16string RemoveTrailingSeparators(std::u16string_view text) {
    while (text.size() > 3 && IsPathSeparator(text.back())) text.remove_suffix(1);
    return std::u16string(text);
}

// Going up one level keeps a later pick from nesting the product's folder in itself.
// "D:\Apps\Tallisk" opens at "D:\Apps"; a folder with another last component opens as it is.
std::u16string BrowseStartFolder(std::u16string_view folder) {
    std::u16string text = RemoveTrailingSeparators(folder);
    const std::size_t last = LastSeparator(text);
    if (last == std::u16string::npos) return text;
    if (!IsProductFolder(std::u16string_view(text).substr(last + 1))) return text;
    // The parent of D:\Tallisk is the drive root itself, separator included.
    return last == 2 ? text.substr(0, 3) : text.substr(0, last);
}

std::u16string AppendAppFolder(std::u16string_view folder) {
    std::u16string text = RemoveTrailingSeparators(folder);
    const std::size_t last = LastSeparator(text);
    const std::u16string_view component =
        last == std::u16string::npos ? std::u16string_view(text) : std::u16string_view(text).substr(last + 1);
    if (IsProductFolder(component)) return text;
    // A drive root kept its separator through the trim, so "D:\" gets no second one.
    if (!text.empty() && !IsPathSeparator(text.back())) text += u'\\';
    text += product::kDisplayName;
    return text;
}

std::u16string_view PathFailureText(PathFailure failure) {
    switch (failure) {
        case PathFailure::Incomplete:
            return kPathIncompleteText;
        case PathFailure::TooLong:
            return kPathTooLongText;
        case PathFailure::Unrecognised:
            return kPathUnrecognisedText;
        case PathFailure::None:
            break;
    }
    return {};
}

PathCheck CheckInstallPathText(std::u16string_view typed, const FolderApi& api) {
    std::u16string text(typed);
    if (!IsDriveForm(text)) return {PathFailure::Incomplete, false, {}};
    if (text.size() == 3) text += product::kFolderName;
    // Tested before trailing separators are dropped and after a root is completed: 227 characters
    // pass, 228 fail.
    if (text.size() >= kInstallPathLimit) return {PathFailure::TooLong, false, {}};
    std::u16string folder = NormalisePath(api, RemoveTrailingSeparators(text));
    // A drive root in another spelling (C:\\, D:/\, D:\., D:\x\..) only shows as one once normalised: it gets
    // the product folder as a typed root does, never the root itself.
    if (folder.size() == 3 && IsDriveForm(folder)) {
        folder += product::kFolderName;
        if (folder.size() >= kInstallPathLimit) return {PathFailure::TooLong, false, {}};
    }
    // A last component naming a device (con, aux, lpt1.txt, ...) has a full path outside every drive
    // ("\\.\con"): that is no folder to install into.
    if (!folder.empty() && !IsDriveForm(folder)) folder.clear();
    // Empty here means either that normalising gave nothing or that the device check above cleared
    // the folder.
    const PathFailure failure = folder.empty() ? PathFailure::Unrecognised : PathFailure::None;
    return {failure, true, std::move(folder)};
}

bool ValidateInstallPathText(InstallContext& context, std::u16string_view editText, bool shortcutChecked,
                             const FolderApi& api) {
    // An existing installation's folder goes through the same checks as typed text.
    const std::u16string text = context.existingInstall ? context.installDir : TrimWhitespace(editText);
    PathCheck check = CheckInstallPathText(text, api);
    // Stored before the failure is looked at, so an Unrecognised path empties the install folder,
    // while Incomplete and TooLong leave it alone.
    if (check.stored) context.installDir = std::move(check.folder);
    if (check.failure != PathFailure::None) {
        context.messageText = std::u16string(PathFailureText(check.failure));
        return false;
    }
    // Needs the folder stored above: the scope comes from the normalised path, not from the typed
    // text.
    if (!context.scopeLocked) context.installScope = ScopeFromPath(api, context.installDir);
    context.desktopShortcut = shortcutChecked;
    context.messageText.clear();
    return true;
}

void TrackInstallFolder(InstallContext& context, std::u16string_view editText, const FolderApi& api) {
    context.messageText.clear();
    const std::u16string text = TrimWhitespace(editText);
    // Text not yet in drive form leaves the last scope standing, so it doesn't change on a
    // half-typed folder.
    if (!context.scopeLocked && IsDriveForm(text)) context.installScope = ScopeFromPath(api, text);
}

// The scope is read after the product's folder is appended, so it belongs to the final folder and
// not to the picked parent.
void ApplyPickedFolder(InstallContext& context, std::u16string_view picked, const FolderApi& api) {
    context.installDir = AppendAppFolder(picked);
    context.messageText.clear();
    if (!context.scopeLocked) context.installScope = ScopeFromPath(api, context.installDir);
}

}  // namespace setup
