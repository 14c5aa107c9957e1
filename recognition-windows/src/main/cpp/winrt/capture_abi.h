// Our declarations of the Windows Graphics Capture interfaces we call (MinGW ships none). Vtable order is
// the system's: IUnknown 0-2, IInspectable 3-5, then the slots written beside each method.
#pragma once

#include <windows.h>
#include <inspectable.h>
#include <eventtoken.h>
#include <d3d11.h>
#include <dxgi.h>

#include <cstdint>

namespace winrt_lite::capture {

// Crosses the ABI by value in Recreate and CreateFreeThreaded and by pointer in the getters, so
// the order and 32-bit width of the two fields are part of the binary contract.
struct SizeInt32 {
    int32_t Width;
    int32_t Height;
};
// One second is 10,000,000 units, so a frame interval of 16.7 ms reads as about 167,000.
struct TimeSpan {
    int64_t Duration;  // 100 ns units
};
// Four bytes a pixel, in memory order blue, green, red, alpha; goes in as the `pixelFormat` of the
// frame pool calls.
constexpr int32_t kPixelFormatB8G8R8A8UIntNormalized = 87;

// Reached by QueryInterface on a session, pool or frame. Close ends the object's work at once but
// drops no reference, so Release is still due.
struct IClosable : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;  // 6
};

struct IGraphicsCaptureSessionStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE IsSupported(boolean* result) = 0;  // 6
};

// Derives from IUnknown, not IInspectable, so its own methods start at slot 3; a wrong base would
// shift each call by three slots. It is queried from the activation factory of kItemClass.
struct IGraphicsCaptureItemInterop : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateForWindow(HWND window, REFIID iid, void** result) = 0;        // 3
    virtual HRESULT STDMETHODCALLTYPE CreateForMonitor(HMONITOR monitor, REFIID iid, void** result) = 0;  // 4
};

// The handlers below take pointers to these two types, which in turn take the handlers, so the
// names have to exist before either side is defined.
struct IGraphicsCaptureItem;
struct IDirect3D11CaptureFramePool;

// TypedEventHandler<GraphicsCaptureItem, Object>
struct IItemClosedHandler : IUnknown {
    // Called by the system on our object. `sender` is borrowed for the length of the call; keeping
    // it longer takes an AddRef.
    virtual HRESULT STDMETHODCALLTYPE Invoke(IGraphicsCaptureItem* sender, IInspectable* args) = 0;  // 3
};
// TypedEventHandler<Direct3D11CaptureFramePool, Object>
struct IFrameArrivedHandler : IUnknown {
    // With a free-threaded pool this arrives on the pool's own worker thread, so state shared with
    // other threads needs synchronising. The frame is not in `args`; it is fetched with
    // TryGetNextFrame.
    virtual HRESULT STDMETHODCALLTYPE Invoke(IDirect3D11CaptureFramePool* sender, IInspectable* args) = 0;  // 3
};

struct IGraphicsCaptureItem : IInspectable {
    // Holds slot 6 whether or not it is called: without it get_Size would move up from 7 and calls
    // would land in the wrong method.
    virtual HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* value) = 0;                                         // 6
    virtual HRESULT STDMETHODCALLTYPE get_Size(SizeInt32* value) = 0;                                              // 7
    // The token written here is what remove_Closed needs, so it has to be kept as long as the
    // subscription.
    virtual HRESULT STDMETHODCALLTYPE add_Closed(IItemClosedHandler* handler, EventRegistrationToken* token) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE remove_Closed(EventRegistrationToken token) = 0;                             // 9
};

struct IDirect3DDevice : IInspectable {};   // opaque Windows Runtime wrapper of a Direct3D device
struct IDirect3DSurface : IInspectable {};  // opaque

// The way from the opaque surface back to Direct3D: query the surface for this interface, then ask
// GetInterface for the texture's IID. The result carries a reference that the caller releases.
struct IDirect3DDxgiInterfaceAccess : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** result) = 0;  // 3
};

struct IGraphicsCaptureSession : IInspectable {
    // There is no matching stop method; capture ends when the session is closed through IClosable.
    virtual HRESULT STDMETHODCALLTYPE StartCapture() = 0;  // 6
};

struct IDirect3D11CaptureFrame : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Surface(IDirect3DSurface** value) = 0;    // 6
    virtual HRESULT STDMETHODCALLTYPE get_SystemRelativeTime(TimeSpan* value) = 0;  // 7
    // Size of the captured content, which can differ from the surface's once a window is resized:
    // buffers made for 800 x 600 stay that size when the content becomes 1000 x 600, until
    // Recreate is called.
    virtual HRESULT STDMETHODCALLTYPE get_ContentSize(SizeInt32* value) = 0;        // 8
};

struct IDirect3D11CaptureFramePool : IInspectable {
    // Replaces the buffers but keeps the pool object, so its sessions and FrameArrived
    // subscriptions carry on.
    virtual HRESULT STDMETHODCALLTYPE Recreate(IDirect3DDevice* device, int32_t pixelFormat, int32_t buffers,
                                               SizeInt32 size) = 0;                          // 6
    // Succeeds with a null frame when none is waiting, so test the pointer as well as the HRESULT.
    // A frame occupies one of the pool's buffers until it is closed or released.
    virtual HRESULT STDMETHODCALLTYPE TryGetNextFrame(IDirect3D11CaptureFrame** frame) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE add_FrameArrived(IFrameArrivedHandler* handler,
                                                       EventRegistrationToken* token) = 0;    // 8
    virtual HRESULT STDMETHODCALLTYPE remove_FrameArrived(EventRegistrationToken token) = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE CreateCaptureSession(IGraphicsCaptureItem* item,
                                                           IGraphicsCaptureSession** session) = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE get_DispatcherQueue(IInspectable** queue) = 0;                // 11
};

struct IDirect3D11CaptureFramePoolStatics2 : IInspectable {
    // Needs no DispatcherQueue on the creating thread, which is why a plain worker thread can use
    // it. `buffers` bounds how many frames can be outstanding at once.
    virtual HRESULT STDMETHODCALLTYPE CreateFreeThreaded(IDirect3DDevice* device, int32_t pixelFormat, int32_t buffers,
                                                         SizeInt32 size,
                                                         IDirect3D11CaptureFramePool** pool) = 0;  // 6
};

constexpr const char16_t* kSessionClass = u"Windows.Graphics.Capture.GraphicsCaptureSession";
constexpr const char16_t* kItemClass = u"Windows.Graphics.Capture.GraphicsCaptureItem";
constexpr const char16_t* kFramePoolClass = u"Windows.Graphics.Capture.Direct3D11CaptureFramePool";

}  // namespace winrt_lite::capture

// Declared by no MinGW header, exported by d3d11.dll; only ever resolved at run time.
using CreateDirect3D11DeviceFromDXGIDeviceFn = HRESULT(WINAPI*)(IDXGIDevice*, IInspectable**);

// These specialise a global template behind __uuidof, so they stand outside the namespace and
// after the types. A wrong digit still compiles and shows up only at run time, typically as
// E_NOINTERFACE.
__CRT_UUID_DECL(winrt_lite::capture::IClosable, 0x30d5a829, 0x7fa4, 0x4026, 0x83, 0xbb, 0xd7, 0x5b, 0xae, 0x4e, 0xa9,
                0x9e)
__CRT_UUID_DECL(winrt_lite::capture::IGraphicsCaptureSessionStatics, 0x2224a540, 0x5974, 0x49aa, 0xb2, 0x32, 0x08, 0x82,
                0x53, 0x6f, 0x4c, 0xb5)
__CRT_UUID_DECL(winrt_lite::capture::IGraphicsCaptureItemInterop, 0x3628e81b, 0x3cac, 0x4c60, 0xb7, 0xf4, 0x23, 0xce,
                0x0e, 0x0c, 0x33, 0x56)
__CRT_UUID_DECL(winrt_lite::capture::IGraphicsCaptureItem, 0x79c3f95b, 0x31f7, 0x4ec2, 0xa4, 0x64, 0x63, 0x2e, 0xf5,
                0xd3, 0x07, 0x60)
__CRT_UUID_DECL(winrt_lite::capture::IItemClosedHandler, 0xe9c610c0, 0xa68c, 0x5bd9, 0x80, 0x21, 0x85, 0x89, 0x34, 0x6e,
                0xee, 0xe2)
__CRT_UUID_DECL(winrt_lite::capture::IFrameArrivedHandler, 0x51a947f7, 0x79cf, 0x5a3e, 0xa3, 0xa5, 0x12, 0x89, 0xcf,
                0xa6, 0xdf, 0xe8)
__CRT_UUID_DECL(winrt_lite::capture::IDirect3DDevice, 0xa37624ab, 0x8d5f, 0x4650, 0x9d, 0x3e, 0x9e, 0xae, 0x3d, 0x9b,
                0xc6, 0x70)
__CRT_UUID_DECL(winrt_lite::capture::IDirect3DDxgiInterfaceAccess, 0xa9b3d012, 0x3df2, 0x4ee3, 0xb8, 0xd1, 0x86, 0x95,
                0xf4, 0x57, 0xd3, 0xc1)
__CRT_UUID_DECL(winrt_lite::capture::IGraphicsCaptureSession, 0x814e42a9, 0xf70f, 0x4ad7, 0x93, 0x9b, 0xfd, 0xdc, 0xc6,
                0xeb, 0x88, 0x0d)
__CRT_UUID_DECL(winrt_lite::capture::IDirect3D11CaptureFrame, 0xfa50c623, 0x38da, 0x4b32, 0xac, 0xf3, 0xfa, 0x97, 0x34,
                0xad, 0x80, 0x0e)
__CRT_UUID_DECL(winrt_lite::capture::IDirect3D11CaptureFramePool, 0x24eb6d22, 0x1975, 0x422e, 0x82, 0xe7, 0x78, 0x0d,
                0xbd, 0x8d, 0xdf, 0x24)
__CRT_UUID_DECL(winrt_lite::capture::IDirect3D11CaptureFramePoolStatics2, 0x589b103f, 0x6bbc, 0x5df5, 0xa9, 0x91, 0x02,
                0xe2, 0x8b, 0x3b, 0x66, 0xd5)
