/*
 * Settles by text alone whether one path lies below another, without touching the disk.
 */
#include "inside_location.h"

#include "text.h"

namespace removewright {

std::u16string TrimForInsideTest(std::u16string fullPath) {
    for (char16_t& c : fullPath) {
        if (c == u'/') c = u'\\';
    }
    while (fullPath.size() > 3 && fullPath.back() == u'\\') fullPath.pop_back();
    return fullPath;
}

bool LiesInsideLocation(const std::u16string& fullPath, const std::u16string& fullLocation) {
    const std::u16string path = TrimForInsideTest(fullPath);
    const std::u16string location = TrimForInsideTest(fullLocation);
    // The size test runs first, so the index exists. With location C:\App, C:\Application\a.exe
    // starts alike but has "l" at index 6: not inside.
    return !location.empty() && path.size() > location.size() && setup::StartsWithIgnoreCase(path, location) &&
           path[location.size()] == u'\\';
}

}  // namespace removewright
