// The end-to-end program's msi.dll table: the machine's, with the gap of Wine's closed that the tests' table
// closes (every product-code filter of MsiEnumProductsExW answers 259 there, so a fresh installation would
// never be found again by the install check). Linked in place of the shipped table; the shipped loader is
// compiled into this program under another name.
#include "msi_api.h"
#include "wine_msi.h"

namespace setup {

bool LoadedMsiApiLoaded();

const MsiApi& SystemMsiApi() { return test::WineFilteredMsiApi(); }
bool SystemMsiApiLoaded() { return LoadedMsiApiLoaded(); }

}  // namespace setup
