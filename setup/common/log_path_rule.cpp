#include "log_path_rule.h"

#include <string>

#include "product.h"
#include "text.h"

namespace setup {

bool IsSafeLogPathForm(std::u16string_view path, std::u16string_view fileName) {
    if (path.empty()) return true;
    if (!IsDriveForm(path) || fileName.empty()) return false;
    std::u16string tail(1, u'\\');
    tail += LogFolderName();
    tail += u'\\';
    tail += fileName;
    // The drive ("C:") comes before the tail; the tail's first backslash may be the drive's separator.
    return path.size() >= tail.size() + 2 && EndsWithIgnoreCase(path, tail);
}

}  // namespace setup
