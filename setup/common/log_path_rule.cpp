#include "log_path_rule.h"

#include <string>

#include "product.h"
#include "text.h"

namespace setup {

bool IsSafeLogPathForm(std::u16string_view path, std::u16string_view fileName) {
    if (path.empty()) return true;
    if (!IsDriveForm(path) || fileName.empty()) return false;
    const std::u16string tail = u"\\" + LogFolderName() + u"\\" + std::u16string(fileName);
    // The drive part ("C:\") must stay before the tail, so "C:" + tail is not a shorter match.
    return path.size() >= tail.size() + 2 && EndsWithIgnoreCase(path, tail);
}

}  // namespace setup
