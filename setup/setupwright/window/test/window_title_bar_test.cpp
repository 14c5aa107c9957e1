// The dark title bar: asked for with attribute 20 and a 4-byte 1; a missing library or function only skips it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "window_title_bar.h"

using namespace setup;

namespace {

struct Recorded {
    std::wstring loaded;
    int releases = 0;
    std::vector<DWORD> attributes;
    std::vector<DWORD> values;
    std::vector<DWORD> sizes;
    HWND window = nullptr;
    bool hasLibrary = true;
    bool hasFunction = true;
} recorded;

HMODULE const kFakeModule = reinterpret_cast<HMODULE>(0x7e570000);

HRESULT WINAPI FakeSet(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    recorded.window = window;
    recorded.attributes.push_back(attribute);
    recorded.values.push_back(*static_cast<const DWORD*>(value));
    recorded.sizes.push_back(size);
    return E_NOTIMPL;  // the answer is ignored
}

const DwmLibraryCalls kFakeCalls{
    [](const wchar_t* name) -> HMODULE {
        recorded.loaded = name;
        return recorded.hasLibrary ? kFakeModule : nullptr;
    },
    [](HMODULE module) -> DwmSetWindowAttributeFunction {
        EXPECT_EQ(module, kFakeModule);
        return recorded.hasFunction ? FakeSet : nullptr;
    },
    [](HMODULE module) {
        EXPECT_EQ(module, kFakeModule);
        ++recorded.releases;
    },
};

}  // namespace

TEST(DarkTitleBar, AskedForWithAttributeTwentyAndOne) {
    struct Case {
        const char* name;
        bool library, function, called;
        int releases;
    } cases[] = {
        {"both there", true, true, true, 1},
        {"no library", false, true, false, 0},
        {"no function", true, false, false, 1},
    };
    const HWND window = reinterpret_cast<HWND>(0x1234);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        recorded = Recorded{};
        recorded.hasLibrary = k.library;
        recorded.hasFunction = k.function;
        EXPECT_EQ(ApplyDarkTitleBar(window, kFakeCalls), k.called);
        EXPECT_EQ(recorded.loaded, L"dwmapi.dll");
        EXPECT_EQ(recorded.releases, k.releases);
        if (k.called) {
            EXPECT_EQ(recorded.window, window);
            EXPECT_EQ(recorded.attributes, std::vector<DWORD>{20});
            EXPECT_EQ(recorded.values, std::vector<DWORD>{1});
            EXPECT_EQ(recorded.sizes, std::vector<DWORD>{4});
        } else {
            EXPECT_TRUE(recorded.attributes.empty());
        }
    }
}

TEST(DarkTitleBar, SystemLibraryIsFoundUnderWine) {
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ApplyDarkTitleBar(window));
    DestroyWindow(window);
}
