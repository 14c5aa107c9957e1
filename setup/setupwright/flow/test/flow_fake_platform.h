// Scripted platforms for the flow's templates: the migration's products, registry and folders, the elevated
// instance's engine calls, and what each was asked. Products live in a list that a removal edits.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "elevated_install.h"
#include "migration.h"
#include "text.h"

namespace setupwright::test {

inline const std::u16string kPerUserDir = u"C:\\Users\\u\\AppData\\Local\\BrinmoorWindows";
inline const std::u16string kCodeA = u"{11111111-2222-3333-4444-555555555555}";
inline const std::u16string kCodeB = u"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

struct FakeProduct {
    std::u16string productCode;
    int32_t context = kContextUserUnmanaged;
    std::u16string installLocation = kPerUserDir;
};

inline FakeProduct PerUser(const std::u16string& code) { return FakeProduct{code, kContextUserUnmanaged, kPerUserDir}; }

struct FakeMigrationPlatform {
    std::vector<FakeProduct> products;
    std::deque<uint32_t> configureResults;               // in order, then 0
    bool configureRemoves = true;                        // a removal that reports success drops the product
    std::map<RegistryRoot, std::u16string> brandedKeys;  // root -> product code its UninstallString names
    long deleteTreeResult = 0;
    long deleteKeyResult = 0;
    std::set<std::u16string> folders{kPerUserDir};
    bool folderRemovable = true;

    std::vector<std::u16string> events;
    std::vector<std::u16string> calls;

    std::vector<FakeProduct> EnumerateInstalledProducts() {
        calls.push_back(u"enumerate");
        return products;
    }
    bool IsEligibleForMigration(const FakeProduct& p) const {
        return p.context == kContextUserUnmanaged && setup::EqualsIgnoreCase(p.installLocation, kPerUserDir);
    }
    uint32_t ConfigureProductEx(const std::u16string& code, int level, int state, const std::u16string& commandLine) {
        calls.push_back(u"configure " + code + u" " + setup::Decimal(level) + u" " + setup::Decimal(state) + u" " +
                        commandLine);
        uint32_t r = 0;
        if (!configureResults.empty()) {
            r = configureResults.front();
            configureResults.pop_front();
        }
        if (configureRemoves && migration::IsRemoved(r)) {
            std::erase_if(products, [&](const FakeProduct& p) { return setup::EqualsIgnoreCase(p.productCode, code); });
        }
        return r;
    }
    bool BrandedKeyExists(RegistryRoot root) const { return brandedKeys.count(root) != 0; }
    bool BrandedKeyBelongsTo(RegistryRoot root, const FakeProduct& p) const {
        auto it = brandedKeys.find(root);
        return it != brandedKeys.end() && it->second == p.productCode;
    }
    long DeleteBrandedTree(RegistryRoot root) {
        calls.push_back(u"delete tree");
        if (deleteTreeResult == 0) brandedKeys.erase(root);
        return deleteTreeResult;
    }
    long DeleteBrandedKey(RegistryRoot) {
        calls.push_back(u"delete key");
        return deleteKeyResult;
    }
    std::u16string NormalisePath(const std::u16string& path) const { return path; }
    bool RemoveFolderTree(const std::u16string& folder) {
        calls.push_back(u"remove folder " + folder);
        if (!folderRemovable) return false;
        folders.erase(folder);
        return true;
    }
    void WriteEvent(std::u16string_view text) { events.emplace_back(text); }
};

// The elevated instance's engine and files on top of the migration's.
struct FakeElevatedPlatform : FakeMigrationPlatform {
    std::vector<std::u16string> args;
    bool splitFails = false;
    OriginResult ownOrigin = OriginWithStatus(kOriginNoStream);
    bool extractOk = true;
    bool holdOk = true;
    bool signatureOk = true;
    bool logHoldOk = true;
    bool commandLineRefused = false;
    std::deque<uint32_t> installResults;
    bool saveOriginOk = true;

    bool eventsAllowed = true;
    std::optional<OriginResult> savedOrigin;
    bool savedExisting = false;
    std::u16string enabledLog;
    std::u16string installedCommandLine;
    bool installedSameVersion = false;
    bool packageDeleted = false;
    bool packageHeld = false;
    bool heldDuringMigration = false;

    bool CommandLineArguments(std::vector<std::u16string>& out) {
        out = args;
        return !splitFails;
    }
    OriginResult DetermineOwnOrigin() { return ownOrigin; }
    static bool IsValidPackageName(std::u16string_view name) {
        return name.size() >= 5 && name.find_first_of(u"\\/") == std::u16string_view::npos &&
               setup::EndsWithIgnoreCase(name, u".msi");
    }
    bool ExtractPayload(const std::u16string& name, std::u16string& tempDir, std::u16string& path) {
        calls.push_back(u"extract " + name);
        tempDir = u"C:\\Temp\\ZUNTH-Installer-x";
        path = tempDir + u"\\" + name;
        return extractOk;
    }
    bool HoldAndVerifyPackage(const std::u16string&) {
        packageHeld = holdOk;
        return holdOk && signatureOk;
    }
    void ReleasePackage() { packageHeld = false; }
    void DeletePackage(const std::u16string&, const std::u16string&) { packageDeleted = true; }
    bool HoldLog(const std::u16string&) { return logHoldOk; }
    void EnableLog(const std::u16string& path) { enabledLog = path; }
    void ReleaseLog() {}
    void SetEventsAllowed(bool allowed) { eventsAllowed = allowed; }
    void SetInternalUINone() { calls.push_back(u"ui none"); }
    std::optional<std::u16string> BuildMsiCommandLine(const std::u16string& dir, bool shortcut) {
        if (commandLineRefused) return std::nullopt;
        return u"INSTALLDIR=\"" + dir + u"\" SHORTCUT=" + (shortcut ? u"1" : u"0");
    }
    uint32_t InstallPackageWithRetry(const std::u16string&, const std::u16string& commandLine, bool sameVersion) {
        calls.push_back(u"install");
        heldDuringMigration = packageHeld;
        installedCommandLine = commandLine;
        installedSameVersion = sameVersion;
        if (installResults.empty()) return 0;
        uint32_t r = installResults.front();
        installResults.pop_front();
        return r;
    }
    bool SaveInstallOrigin(const std::u16string&, const OriginResult& origin, bool existing) {
        savedOrigin = origin;
        savedExisting = existing;
        return saveOriginOk;
    }
    void WriteEvent(std::u16string_view text) {
        if (eventsAllowed) events.emplace_back(text);
    }
};

}  // namespace setupwright::test
