// The machine's msi.dll for tests under Wine, with one gap closed: Wine's MsiEnumProductsExW answers 259 to
// every product-code filter, so this table asks without a filter and filters itself.
#pragma once

#include "msi_api.h"

namespace setup::test {

const MsiApi& WineFilteredMsiApi();

}  // namespace setup::test
