// Opens a capture and a video session in their test libraries, then ends with both open. In the test
// libraries, closing a session calls back here: "exit" (main returns) stands for the system's close steps,
// which would wait for threads the system already ended, and waits for good; "unload" unloads both
// libraries first, which must close both sessions. Exit code 0 when all went so, 2 when a library or an
// export was missing, 3 when a session did not open, 4 when the unload left a session open.
#include <windows.h>

#include <atomic>
#include <cstring>

namespace {

std::atomic<int> closes{0};

void waitForever() { Sleep(INFINITE); }
void countClose() { ++closes; }

using OpenFn = int (*)(void (*)());

OpenFn exportOf(HMODULE module, const char* name) {
    return module ? reinterpret_cast<OpenFn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const bool unload = argc > 1 && std::strcmp(argv[1], "unload") == 0;
    HMODULE capture = LoadLibraryW(L"glassgrab_exit_testkit.dll");
    HMODULE video = LoadLibraryW(L"reelwriter_exit_testkit.dll");
    const OpenFn openCapture = exportOf(capture, "OpenCapture");
    const OpenFn openVideo = exportOf(video, "OpenVideoSession");
    if (openCapture == nullptr || openVideo == nullptr) return 2;
    void (*onClose)() = unload ? countClose : waitForever;
    if (openCapture(onClose) != 0 || openVideo(onClose) != 0) return 3;
    if (!unload) return 0;
    FreeLibrary(video);
    FreeLibrary(capture);
    return closes.load() == 2 ? 0 : 4;
}
