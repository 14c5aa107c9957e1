// The rule for a log path that a second instance (the elevated installer, the uninstaller's copy) is handed
// on its command line and then writes or deletes: empty (no log), or a drive-form path that ends in
// "\" + the log folder name + "\" + the expected file name. The Windows half (log_path_hold.h) also refuses
// linked folders and files and keeps the folder from being swapped while the path is used.
#pragma once

#include <string_view>

namespace setup {

bool IsSafeLogPathForm(std::u16string_view path, std::u16string_view fileName);

}  // namespace setup
