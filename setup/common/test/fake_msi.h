// A recording stand-in for msi.dll behind the MsiApi table: scripted installations, related products and
// results, and a log of every call. It gives what the machine's Windows Installer cannot: per-user contexts,
// 1638, product-code filters, chosen failures. One instance at a time (the table's functions find it).
#pragma once

#include <windows.h>

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "msi_api.h"

namespace setup::test {

struct FakeInstallation {
    std::u16string productCode;
    std::u16string userSid;  // empty for a per-machine installation
    MSIINSTALLCONTEXT context = MSIINSTALLCONTEXT_MACHINE;
    std::map<std::u16string, std::u16string> properties;  // "VersionString", "InstallLocation", "PackageName"
};

// One progress record sent to the registered handler while MsiInstallProductW runs.
struct FakeRecord {
    UINT messageType;
    std::array<int, 3> fields;  // fields 1 to 3
};

class FakeMsi {
public:
    FakeMsi();
    ~FakeMsi();
    FakeMsi(const FakeMsi&) = delete;
    FakeMsi& operator=(const FakeMsi&) = delete;

    const MsiApi& api() const;

    // Scripted state.
    std::map<std::u16string, std::vector<std::u16string>> related;  // upgrade code -> related product codes
    std::vector<FakeInstallation> installations;
    std::deque<UINT> installResults;    // MsiInstallProductW answers in order, then 0
    std::deque<UINT> configureResults;  // MsiConfigureProductExW answers in order, then 0
    bool configureRemoves = true;       // a successful removal drops the product's installations
    UINT enumRelatedFailure = 0;        // non-zero: MsiEnumRelatedProductsW answers this at once
    UINT enumProductsFailure = 0;       // non-zero: MsiEnumProductsExW answers this at once
    std::vector<FakeRecord> progress;   // sent during each MsiInstallProductW while a handler is set

    // What was asked, one line per call: the function name and its arguments joined by " | ".
    std::vector<std::u16string> calls;
    INSTALLUI_HANDLER_RECORD handler = nullptr;
    DWORD handlerFilter = 0;
    void* handlerContext = nullptr;
    INSTALLUILEVEL uiLevel = INSTALLUILEVEL_DEFAULT;
    std::vector<int> handlerAnswers;  // what the handler returned for each record sent

    // Internal: the instance the table's functions work on.
    static FakeMsi* current;
    std::map<MSIHANDLE, std::array<int, 3>> records;
};

}  // namespace setup::test
