// The Windows Installer functions the installer programs call, as one table of function pointers. The
// programs never import msi.dll: SystemMsiApi() loads it from the system folder at run time. The table is
// also the seam of the tests (setup/common/test/fake_msi.h).
#pragma once

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

namespace setup {

struct MsiApi {
    decltype(&::MsiInstallProductW) InstallProduct;
    decltype(&::MsiConfigureProductExW) ConfigureProductEx;
    decltype(&::MsiEnumRelatedProductsW) EnumRelatedProducts;
    decltype(&::MsiEnumProductsExW) EnumProductsEx;
    decltype(&::MsiGetProductInfoW) GetProductInfo;
    decltype(&::MsiGetProductInfoExW) GetProductInfoEx;
    decltype(&::MsiEnableLogW) EnableLog;
    decltype(&::MsiSetInternalUI) SetInternalUI;
    decltype(&::MsiSetExternalUIRecord) SetExternalUIRecord;
    decltype(&::MsiRecordGetInteger) RecordGetInteger;
};

// The system's msi.dll, loaded once. When it or one of its functions is missing, that entry answers as an
// unreachable installer service: ERROR_INSTALL_SERVICE_FAILURE (1601), MSI_NULL_INTEGER for record fields,
// INSTALLUILEVEL_NOCHANGE for the UI level.
const MsiApi& SystemMsiApi();
// Whether every function of SystemMsiApi() came from msi.dll.
bool SystemMsiApiLoaded();

}  // namespace setup
