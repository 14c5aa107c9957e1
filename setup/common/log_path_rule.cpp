#include "log_path_rule.h"

#include <string>

#include "product.h"
#include "text.h"

namespace setup {

bool IsSafeLogPathForm(std::u16string_view path, std::u16string_view fileName) {
    if (path.empty()) return true;
    if (!IsDriveForm(path) || fileName.empty()) return false;
    const std::u16string tail = u"\\" + LogFolderName() + u"\\" + std::u16string(fileName);
    // The drive ("C:") comes before the tail; the tail's first backslash may be the drive's separator.
    return path.size() >= tail.size() + 2 && EndsWithIgnoreCase(path, tail);
}

}  // namespace setup
