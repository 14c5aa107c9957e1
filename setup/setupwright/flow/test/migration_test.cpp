// Removal of older per-user installations over scripted products, registry and folders.
#include "migration.h"

#include <gtest/gtest.h>

#include "flow_fake_platform.h"

namespace setupwright {
namespace {

using test::FakeMigrationPlatform;
using test::kCodeA;
using test::kCodeB;
using test::kPerUserDir;
using test::PerUser;

// Expected lines are built with the same MigrationEvent as the real ones, so the table checks
// which events come, for which code and in what order, but not their wording.
std::u16string Ev(const char16_t* name, const std::u16string& code) { return MigrationEvent(name, code); }

TEST(BracedProductCode, Format) {
    // A valid code has 38 characters: braces around groups of 8, 4, 4, 4 and 12 hexadecimal digits
    // in either case. The bad rows break one rule each. The one with nine A and three B still has
    // 38 characters, so a check of length and digits alone would let it pass.
    const struct {
        std::u16string text;
        bool ok;
    } cases[] = {
        {kCodeA, true},
        {u"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}", true},
        {u"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEG}", false},
        {u"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEE}", false},
        {u"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEEE}", false},
        {u"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE", false},
        {u"(AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE)", false},
        {u"{AAAAAAAAA-BBB-CCCC-DDDD-EEEEEEEEEEEE}", false},
        {u"{ＡAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}", false},  // a full-width letter is no hexadecimal digit
        {u"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBracedProductCode(c.text), c.ok) << c.text.size();
}

// One row: script prepares a fresh fake, then the result and the full list of events are compared.
// The scripts are plain function pointers, so their lambdas cannot capture anything.
struct MigrationCase {
    const char* what;
    std::vector<std::u16string> codes;
    void (*script)(FakeMigrationPlatform&);
    uint32_t result;
    std::vector<std::u16string> events;
};

// Rows refused up front, namely the bad code, the two contexts and the other folder, expect no
// event at all: migration_remove_started appears only once a removal is really tried. A code that
// is not installed is no failure and is passed over silently, and a code listed twice gives a
// single pair of events.
TEST(RemoveMigratedProducts, Outcomes) {
    // clang-format off
    const MigrationCase cases[] = {
        {"empty list", {}, [](FakeMigrationPlatform&) {}, 0, {}},
        {"removed", {kCodeA}, [](FakeMigrationPlatform& p) { p.products = {PerUser(kCodeA)}; }, 0,
         {Ev(u"migration_remove_started", kCodeA), Ev(u"migration_remove_completed", kCodeA)}},
        {"lower-case code matches an upper-case installation",
         {u"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"},
         [](FakeMigrationPlatform& p) { p.products = {PerUser(kCodeB)}; }, 0,
         {Ev(u"migration_remove_started", u"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}"),
          Ev(u"migration_remove_completed", u"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}")}},
        {"not installed: no event", {kCodeA}, [](FakeMigrationPlatform&) {}, 0, {}},
        {"same code twice", {kCodeA, kCodeA}, [](FakeMigrationPlatform& p) { p.products = {PerUser(kCodeA)}; }, 0,
         {Ev(u"migration_remove_started", kCodeA), Ev(u"migration_remove_completed", kCodeA)}},
        {"bad code", {u"{x}"}, [](FakeMigrationPlatform&) {}, 87, {}},
        {"two contexts", {kCodeA},
         [](FakeMigrationPlatform& p) { p.products = {PerUser(kCodeA), {kCodeA, kContextMachine, u"C:\\P"}}; }, 1603, {}},
        {"not eligible: another folder", {kCodeA},
         [](FakeMigrationPlatform& p) { p.products = {{kCodeA, kContextUserUnmanaged, u"C:\\Apps\\BrinmoorWindows"}}; },
         1603, {}},
        {"removal refused", {kCodeA},
         [](FakeMigrationPlatform& p) {
             p.products = {PerUser(kCodeA)};
             // An installer error goes back to the caller unchanged and is also named in the
             // failed event.
             p.configureResults = {1625};
         },
         1625, {Ev(u"migration_remove_started", kCodeA), MigrationFailedEvent(kCodeA, 1625)}},
        {"1605 and gone", {kCodeA},
         [](FakeMigrationPlatform& p) {
             p.products = {PerUser(kCodeA)};
             // 1605 means the product is unknown to Windows Installer. Since it is no longer
             // listed either, the goal is reached and the result is 0.
             p.configureResults = {1605};
         },
         0, {Ev(u"migration_remove_started", kCodeA), Ev(u"migration_remove_completed", kCodeA)}},
        {"3010 and clean", {kCodeA},
         [](FakeMigrationPlatform& p) {
             p.products = {PerUser(kCodeA)};
             // 3010 is success with a restart pending. It counts as removed and is turned into 0,
             // so the caller does not learn of the restart from the result.
             p.configureResults = {3010};
         },
         0, {Ev(u"migration_remove_started", kCodeA), Ev(u"migration_remove_completed", kCodeA)}},
        {"still listed", {kCodeA},
         [](FakeMigrationPlatform& p) {
             p.products = {PerUser(kCodeA)};
             // The product is still listed after the removal call, so the check afterwards decides
             // and the result is 1603.
             p.configureRemoves = false;
         },
         1603, {Ev(u"migration_remove_started", kCodeA), Ev(u"migration_remove_postcondition_failed", kCodeA)}},
        {"branded key of another installation stays", {kCodeA},
         [](FakeMigrationPlatform& p) {
             p.products = {PerUser(kCodeA)};
             // The key names kCodeB while kCodeA is being removed. It must not be deleted, and
             // finding it there ends the run with 1603.
             p.brandedKeys[RegistryRoot::CurrentUser] = kCodeB;
         },
         1603, {Ev(u"migration_remove_started", kCodeA), Ev(u"migration_orphan_cleanup_failed", kCodeA)}},
        {"branded key cannot be deleted", {kCodeA},
         [](FakeMigrationPlatform& p) {
             p.products = {PerUser(kCodeA)};
             p.brandedKeys[RegistryRoot::CurrentUser] = kCodeA;
             // Here the key does belong to the removed product, but deleting it gives 5, access
             // denied. The caller gets 1603, not the 5.
             p.deleteTreeResult = 5;
         },
         1603, {Ev(u"migration_remove_started", kCodeA), Ev(u"migration_orphan_cleanup_failed", kCodeA)}},
        {"folder cannot be removed", {kCodeA},
         [](FakeMigrationPlatform& p) {
             p.products = {PerUser(kCodeA)};
             // A folder left behind counts as a failed cleanup just like a key left behind,
             // although the product itself is gone.
             p.folderRemovable = false;
         },
         1603, {Ev(u"migration_remove_started", kCodeA), Ev(u"migration_orphan_cleanup_failed", kCodeA)}},
        {"first failure ends the call", {kCodeA, kCodeB},
         [](FakeMigrationPlatform& p) {
             p.products = {PerUser(kCodeA), PerUser(kCodeB)};
             // Only the first removal is given a result. No event for kCodeB is expected, so the
             // second code must not even be started.
             p.configureResults = {1603};
         },
         1603, {Ev(u"migration_remove_started", kCodeA), MigrationFailedEvent(kCodeA, 1603)}},
    };
    // clang-format on
    for (const MigrationCase& c : cases) {
        // A new fake for each row keeps products, keys and events of one case out of the next.
        FakeMigrationPlatform p;
        c.script(p);
        EXPECT_EQ(RemoveMigratedProducts(p, c.codes), c.result) << c.what;
        EXPECT_EQ(p.events, c.events) << c.what;
    }
}

TEST(RemoveMigratedProducts, RemovesKeyAndFolderOfThePerUserRoot) {
    FakeMigrationPlatform p;
    p.products = {PerUser(kCodeA)};
    p.brandedKeys[RegistryRoot::CurrentUser] = kCodeA;
    // A foreign code under the machine root is left alone and does not fail the run, unlike a
    // foreign code under the per-user root in the table above.
    p.brandedKeys[RegistryRoot::LocalMachine] = kCodeB;
    EXPECT_EQ(RemoveMigratedProducts(p, {kCodeA}), 0u);
    EXPECT_EQ(p.brandedKeys.count(RegistryRoot::CurrentUser), 0u);
    EXPECT_EQ(p.brandedKeys.count(RegistryRoot::LocalMachine), 1u);
    EXPECT_TRUE(p.folders.empty());
    // The configure call is the second one recorded, so a new recorded call before it would shift
    // this index. REBOOT=ReallySuppress keeps Windows Installer from restarting the machine during
    // the removal.
    EXPECT_EQ(p.calls[1], u"configure " + kCodeA + u" 0 2 REBOOT=ReallySuppress");
}

}  // namespace
}  // namespace setupwright
