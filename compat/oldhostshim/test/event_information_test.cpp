// EventSetInformation's three cases through the loader seam: Wine's advapi32 is always loaded and has the
// function, so only a stand-in loader reaches the other two.
#include "event_information.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using oldhostshim::EventSetInformationThrough;

// Keeps the latest arguments that reached StandInSetInformation and a running count of calls. It
// is a global because a plain WINAPI function pointer carries no state of its own. MaxEventInfo is
// not a class the tests pass, so an unrecorded call can't look like a match.
struct StandInCall {
    int count = 0;
    REGHANDLE handle = 0;
    EVENT_INFO_CLASS info_class = MaxEventInfo;
    PVOID information = nullptr;
    ULONG length = 0;
};
StandInCall stand_in_call;

ULONG WINAPI StandInSetInformation(REGHANDLE handle, EVENT_INFO_CLASS info_class, PVOID information, ULONG length) {
    // The old count is read before the assignment replaces the whole struct, so the count grows
    // while the other fields hold just the latest call.
    stand_in_call = {stand_in_call.count + 1, handle, info_class, information, length};
    // Differs from ERROR_SUCCESS, so a result passed through can be told from the success that
    // EventSetInformationThrough gives by itself.
    return 1234;
}

// Records what it is asked; `module` and `function` are what it answers.
struct FakeLoader {
    HMODULE module = nullptr;
    FARPROC function = nullptr;
    // Mutable because EventSetInformationThrough takes the loader by const reference.
    mutable std::wstring module_asked;
    mutable std::string function_asked;
    mutable HMODULE function_module = nullptr;
    mutable int function_lookups = 0;

    HMODULE LoadedModule(const wchar_t* name) const {
        module_asked = name;
        return module;
    }
    FARPROC Function(HMODULE in, const char* name) const {
        ++function_lookups;
        function_module = in;
        function_asked = name;
        return function;
    }
};

// Nothing reads memory at this address: it is handed back by LoadedModule and compared.
HMODULE SomeModule() { return reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(0x7ff000000000)); }

class EventSetInformationSeam : public ::testing::Test {
protected:
    // The tests share the global record; without this, the expected counts of 0 and 1 would depend
    // on the order of the tests.
    void SetUp() override { stand_in_call = {}; }
    int information_ = 0;
};

TEST_F(EventSetInformationSeam, AdvapiNotLoadedGivesSuccessAndLooksUpNothing) {
    FakeLoader loader;
    EXPECT_EQ(EventSetInformationThrough(loader, 7, EventProviderBinaryTrackInfo, &information_, 4), 0u);
    EXPECT_EQ(loader.module_asked, L"advapi32.dll");
    EXPECT_EQ(loader.function_lookups, 0);
    EXPECT_EQ(stand_in_call.count, 0);
}

TEST_F(EventSetInformationSeam, AdvapiWithoutTheFunctionGivesSuccessAndCallsNothing) {
    FakeLoader loader;
    // `function` stays null, so the lookup takes place and finds nothing.
    loader.module = SomeModule();
    EXPECT_EQ(EventSetInformationThrough(loader, 7, EventProviderBinaryTrackInfo, &information_, 4), 0u);
    EXPECT_EQ(loader.function_module, SomeModule());
    EXPECT_EQ(loader.function_asked, "EventSetInformation");
    EXPECT_EQ(stand_in_call.count, 0);
}

TEST_F(EventSetInformationSeam, PresentFunctionGetsTheArgumentsAndGivesItsResult) {
    FakeLoader loader;
    loader.module = SomeModule();
    loader.function = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&StandInSetInformation));
    // Fills all 64 bits, so a handle cut to 32 bits on the way would not compare equal.
    const REGHANDLE handle = 0x1122334455667788ull;
    EXPECT_EQ(EventSetInformationThrough(loader, handle, EventProviderBinaryTrackInfo, &information_, 4), 1234u);
    EXPECT_EQ(stand_in_call.count, 1);
    EXPECT_EQ(stand_in_call.handle, handle);
    EXPECT_EQ(stand_in_call.info_class, EventProviderBinaryTrackInfo);
    EXPECT_EQ(stand_in_call.information, &information_);
    EXPECT_EQ(stand_in_call.length, 4u);
}

}  // namespace
