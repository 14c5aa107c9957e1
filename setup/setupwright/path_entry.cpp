/*
 * Turns the folder a user types or picks into the text that gets stored, by character rules alone
 * and without touching the disk. Both folder functions first drop trailing separators, then
 * compare the last component with the product's two names. BrowseStartFolder steps up out of a
 * product folder, and AppendAppFolder adds one unless it is there already, so applying it twice
 * changes nothing more.
 */
#include "path_entry.h"

#include "drive_letter.h"

namespace setup {

namespace {

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool IsProductFolder(std::u16string_view component, const ProductFolderNames& names) {
    return EqualsIgnoringAsciiCase(component, names.displayName) ||
           EqualsIgnoringAsciiCase(component, names.folderName);
}

// Gives npos when there is no separator, a case both callers handle before slicing.
std::size_t LastSeparator(std::u16string_view text) { return text.find_last_of(u"\\/"); }

}  // namespace

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

bool StartsWithDriveRoot(std::u16string_view text) {
    // The length test comes first, since it makes the three index reads valid.
    return text.size() >= 3 && setup::IsDriveLetter(text[0]) && text[1] == u':' && IsPathSeparator(text[2]);
}

bool IsTrimmedSpace(char16_t c) {
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::u16string TrimWhitespace(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsTrimmedSpace(text[begin])) ++begin;
    while (end > begin && IsTrimmedSpace(text[end - 1])) --end;
    return std::u16string(text.substr(begin, end - begin));
}

// Three characters are left alone whatever they are: "D:\\\" shrinks to "D:\", which keeps the
// separator that makes it a root.
std::u16string RemoveTrailingSeparators(std::u16string_view text) {
    while (text.size() > 3 && IsPathSeparator(text.back())) text.remove_suffix(1);
    return std::u16string(text);
}

// "D:\Apps\Tallisk" gives "D:\Apps"; a folder with another last name comes back with only its
// trailing separators gone.
std::u16string BrowseStartFolder(std::u16string_view folder, const ProductFolderNames& names) {
    std::u16string text = RemoveTrailingSeparators(folder);
    const std::size_t last = LastSeparator(text);
    if (last == std::u16string::npos) return text;
    if (!IsProductFolder(std::u16string_view(text).substr(last + 1), names)) return text;
    // The parent of D:\Tallisk is the drive root itself, separator included.
    return last == 2 ? text.substr(0, 3) : text.substr(0, last);
}

std::u16string AppendAppFolder(std::u16string_view folder, const ProductFolderNames& names) {
    std::u16string text = RemoveTrailingSeparators(folder);
    const std::size_t last = LastSeparator(text);
    // This view points into text, so it must not be used once text is appended to below.
    const std::u16string_view component =
        last == std::u16string::npos ? std::u16string_view(text) : std::u16string_view(text).substr(last + 1);
    if (IsProductFolder(component, names)) return text;
    // "D:\" already ends in a separator and becomes "D:\Tallisk", while "D:\Apps" needs one added.
    // An empty folder yields the bare display name.
    if (!text.empty() && !IsPathSeparator(text.back())) text += u'\\';
    text += names.displayName;
    return text;
}

std::u16string_view PathFailureText(PathFailure failure) {
    switch (failure) {
        case PathFailure::Incomplete: return kPathIncompleteText;
        case PathFailure::TooLong: return kPathTooLongText;
        case PathFailure::Unrecognised: return kPathUnrecognisedText;
        case PathFailure::None: break;
    }
    return {};
}

}  // namespace setup
