// Origin token in the installer's own file name: "<prefix><label>--at-<token>.exe", or the same with a
// browser's " (n)" before the extension.
#pragma once

#include <string_view>

#include "origin_result.h"

namespace setupwright {

// "found" (transport "filename"), "no_token" or "invalid_source". Touches no file.
OriginResult ParseOriginFromFileName(std::u16string_view name);

}  // namespace setupwright
