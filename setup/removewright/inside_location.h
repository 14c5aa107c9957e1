// Whether a running program's image lies inside the product's install location. Both paths come in as full
// paths (the caller expands them); this file only brings them to one form and compares.
#pragma once

#include <string>

namespace removewright {

// Every "/" becomes "\", then trailing backslashes go while the text is longer than 3 characters (so a
// drive root keeps its backslash).
std::u16string TrimForInsideTest(std::u16string fullPath);

// Inside means: a non-empty location, a longer path that starts with the location (letters A to Z compared
// without case) and continues with a backslash. The location itself is not inside, and neither is anything
// under a drive root given as the location (its backslash is already part of it). Both are trimmed first.
bool LiesInsideLocation(const std::u16string& fullPath, const std::u16string& fullLocation);

}  // namespace removewright
