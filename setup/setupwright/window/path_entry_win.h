// The shell's folder picker, as the browse button shows it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace setup {

// A modal folder picker owned by `owner`, titled `title`, opening at `startFolder` when the shell knows it
// (else at its own default place). The picked folder's file-system path; nothing when the picker cannot be
// made, is cancelled or fails, or the result has no file-system path. Needs a COM apartment.
std::optional<std::u16string> PickFolder(HWND owner, std::u16string_view title, const std::u16string& startFolder);

}  // namespace setup
